/*
 * Checks the export page inside the user dialog and on its own: OK is enabled only once a file
 * name is chosen, the page gets at least its minimum size, each format offers its own filter and
 * suffix to the save dialog, changing format swaps the file's extension, and pipe-separated
 * filters become Qt's form. Each test installs a file chooser lambda with setFileChooser, so no
 * real save dialog opens; the lambda records what it was offered and returns a path, or an empty
 * string for a cancelled dialog.
 */
#include "core/ui/UserDlg.h"
#include "export/ui/ExportPage.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestExportWindows : public QObject
{
    Q_OBJECT

private slots:
    void okNeedsAFileName();
    void pageIsShownAtItsOwnSize();
    void browseOffersTheFormatsFilter_data();
    void browseOffersTheFormatsFilter();
    void otherFormatReplacesTheExtension();
    void fileDialogFilter();
};

void TestExportWindows::okNeedsAFileName()
{
    TUserDlg dialog;
    auto *page = dialog.addPage<TExportPage>();
    QString offeredFilter;
    // The chooser receives the parent, the filter, the suffix and one more string; an empty return
    // is how a cancel reaches the page.
    page->setFileChooser([&](QWidget *, const QString &filter, const QString &, const QString &) {
        offeredFilter = filter;
        return QString(); // cancelled
    });
    // execPage blocks in its own event loop, so the checks run from a zero-delay timer once that
    // loop is up, and must end by clicking OK or execPage never returns.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(!dialog.okButton()->isEnabled());
        // XML is the format checked when the page first opens.
        QCOMPARE(page->formatGroup()->checkedButton()->text(), QStringLiteral("XML"));
        QVERIFY(page->fileNameEdit()->isReadOnly());
        // A cancelled save dialog leaves OK disabled.
        QTest::mouseClick(page->browseButton(), Qt::LeftButton);
        QCOMPARE(offeredFilter, QStringLiteral("XML bestanden|*.xml|Alle bestanden|*.*"));
        QVERIFY(!dialog.okButton()->isEnabled());
        page->setFileChooser([](QWidget *, const QString &, const QString &, const QString &) {
            return QStringLiteral("/tmp/leden.xml");
        });
        QTest::mouseClick(page->browseButton(), Qt::LeftButton);
        QVERIFY(dialog.okButton()->isEnabled());
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // execPage returns true because the dialog was closed with OK; the name and format are still
    // readable from the page afterwards.
    QVERIFY(dialog.execPage(page, QStringLiteral("Exporteren leden")));
    QCOMPARE(page->fileName(), QStringLiteral("/tmp/leden.xml"));
    QCOMPARE(int(page->format()), int(ExportFormat::Xml));
}

// The export page is the dialog's first and only page: its fields must get
// their room, not collapse to nothing.
void TestExportWindows::pageIsShownAtItsOwnSize()
{
    TUserDlg dialog;
    auto *page = dialog.addPage<TExportPage>();
    QSize shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = page->size();
        // Rejecting ends execPage with false, after the size was taken while the page was on
        // screen.
        dialog.reject();
    });
    QVERIFY(!dialog.execPage(page, QStringLiteral("Exporteren leden")));
    QVERIFY(shown.height() >= page->minimumSizeHint().height());
    QVERIFY(shown.width() >= page->minimumSizeHint().width());
}

void TestExportWindows::browseOffersTheFormatsFilter_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    // Item indexes 1 to 3 map to these filters and to suffixes given without a dot; item 0 (XML)
    // is covered in okNeedsAFileName.
    QTest::newRow("CSV") << 1 << "CSV bestanden|*.csv|Alle bestanden|*.*"
                         << "csv";
    QTest::newRow("ASCII") << 2 << "Tekst bestanden|*.txt|Alle bestanden|*.*"
                           << "txt";
    QTest::newRow("DBF") << 3 << "DBase bestanden|*.dbf|Alle bestanden|*.*"
                         << "dbf";
}

void TestExportWindows::browseOffersTheFormatsFilter()
{
    QFETCH(int, item);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    TExportPage page;
    QString offeredFilter;
    QString offeredSuffix;
    page.setFileChooser([&](QWidget *, const QString &f, const QString &s, const QString &) {
        offeredFilter = f;
        offeredSuffix = s;
        return QString();
    });
    page.setFormatItem(item);
    // Called directly instead of through the browse button, so no dialog is needed around the
    // page.
    page.chooseFile();
    QCOMPARE(offeredFilter, filter);
    QCOMPARE(offeredSuffix, suffix);
}

void TestExportWindows::otherFormatReplacesTheExtension()
{
    TExportPage page;
    // The dot in the folder name must survive: only the extension after the last dot is replaced.
    page.setFileName(QStringLiteral("/data/club.v2/leden.xml"));
    // Button ids follow the item indexes above: 3 is DBF, 1 is CSV, 2 is the text format.
    page.formatGroup()->button(3)->click();
    QCOMPARE(page.fileName(), QStringLiteral("/data/club.v2/leden.dbf"));
    QCOMPARE(int(page.format()), int(ExportFormat::Dbf));
    page.formatGroup()->button(1)->click();
    QCOMPARE(page.fileName(), QStringLiteral("/data/club.v2/leden.csv"));
    page.formatGroup()->button(2)->click();
    QCOMPARE(page.fileName(), QStringLiteral("/data/club.v2/leden.txt"));
}

void TestExportWindows::fileDialogFilter()
{
    // Each "label|pattern" pair becomes "label (pattern)" and pairs are joined with ";;".
    QCOMPARE(FileDialogFilter(QStringLiteral("CSV bestanden|*.csv|Alle bestanden|*.*")),
             QStringLiteral("CSV bestanden (*.csv);;Alle bestanden (*.*)"));
}

QTEST_MAIN(TestExportWindows)
#include "tst_exportwindows.moc"
