/*
 * Tests TFormPlace, which gives a window its saved position, size and maximised state from a
 * placement file when it opens, and writes them back when it closes. Before each test row, init
 * points the settings at a fresh temporary directory, so the placement file lives there and
 * writePlacement can seed it. openWindow shows a widget named after the section, either on its own
 * or inside a main window's MDI area, and attaches a TFormPlace. settle then waits for the
 * restore. Saved placements that are incomplete or outside the screen or MDI viewport are ignored,
 * and the window is centred at its designed size; with remembering off, the file is neither
 * applied nor rewritten.
 */
#include "core/ui/FormPlace.h"
#include "shared/IniFile.h"
#include "shared/IniSettings.h"

#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The size every window gets before any placement is applied, and the size expected whenever the
// saved one is not used.
const QSize designedSize(300, 200);
// Used both as the window's object name and as the INI section the placement is read from and
// written to.
const QString section = QStringLiteral("LedenScherm");

// A window that keeps its placement, either on its own or as a child in the
// MDI area of a main window, shown as the program shows it.
struct OpenedWindow
{
    QPointer<QWidget> topLevel; // what closes or deletes it all
    QPointer<QWidget> placed;   // the window, or the subwindow around it

    // A top-level window is checked and centred against its screen; an MDI child is checked
    // against the viewport of its MDI area.
    QSize reference() const
    {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(placed.data()))
            return subWindow->mdiArea()->viewport()->size();
        return placed->screen()->size();
    }
    QRect placement() const { return QRect(placed->pos(), placed->size()); }
    // On a 1920x1080 screen this gives ((1920-300)/2, (1080-200)/2) = (810, 440) with the size
    // 300x200.
    QRect centred() const
    {
        const QSize area = reference();
        return QRect(QPoint((area.width() - designedSize.width()) / 2, (area.height() - designedSize.height()) / 2),
                     designedSize);
    }
};

// TFormPlace is attached before the window is shown, and the window starts at (7, 9) with the
// designed size. A window that does not remember keeps exactly that. In the MDI case, the geometry
// checked is the subwindow's, and deleting the main window takes the child with it.
OpenedWindow openWindow(bool inMdiArea, bool remember)
{
    auto *window = new QWidget;
    window->setObjectName(section);
    auto *place = new TFormPlace(window);
    place->setRemember(remember);
    if (!inMdiArea) {
        // Closing then deletes the window, which the saving test waits for through its QPointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(designedSize);
        window->move(7, 9);
        window->show();
        return {window, window};
    }
    auto *main = new QMainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    auto *area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(700, 500);
    main->show();
    QMdiSubWindow *subWindow = area->addSubWindow(window);
    subWindow->resize(designedSize);
    subWindow->move(7, 9);
    subWindow->show();
    return {main, subWindow};
}

// The timer that restores the placement has run.
void settle()
{
    // Waits for 80 ms while processing events, so the restore has been applied before the test
    // reads the geometry.
    QTest::qWait(80);
}

} // namespace

class TestFormPlace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restore_data();
    void restore();
    void maximisedRestoresMaximised_data();
    void maximisedRestoresMaximised();
    void savesNormalGeometryAndState_data();
    void savesNormalGeometryAndState();
    void forgetfulWindowNeitherRestoresNorSaves_data();
    void forgetfulWindowNeitherRestoresNorSaves();

private:
    void writePlacement(const QByteArray &text);
    QString placementPath() const { return tmp->filePath("quorix.frm"); }

    QTemporaryDir *tmp = nullptr;
};

// QTest runs this before each data row, so every row starts with an empty directory and no
// placement file. The compare checks that the settings loaded from that directory really send the
// placement file there.
void TestFormPlace::init()
{
    tmp = new QTemporaryDir;
    QVERIFY(tmp->isValid());
    QVERIFY(LoadIniSettings(tmp->filePath("Quorix.ini")));
    QCOMPARE(FormPlacementPath(), placementPath());
}

// Deleting the QTemporaryDir removes the directory together with the placement file written in it.
void TestFormPlace::cleanup()
{
    delete tmp;
    tmp = nullptr;
}

void TestFormPlace::writePlacement(const QByteArray &text)
{
    QFile file(placementPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Every case runs both top-level and as an MDI child. A full matching section is used exactly. A
// section for another window only, a left or top outside the reference area, a negative left, or a
// missing size all lead to centring. The last row shows that section and key names match
// regardless of case, and that a non-numeric size keeps the designed size while the position is
// still used.
void TestFormPlace::restore_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QRect>("expected"); // a null rectangle: centred at the designed size

    for (const bool mdi : {false, true}) {
        const char *where = mdi ? "MDI child" : "window";
        QTest::addRow("%s, first open", where) << mdi << QByteArray() << QRect();
        QTest::addRow("%s, saved placement", where)
            << mdi << QByteArray("[LedenScherm]\nleft=40\ntop=30\nwidth=350\nheight=250\nstate=Normal\n")
            << QRect(40, 30, 350, 250);
        QTest::addRow("%s, other window's section only", where)
            << mdi << QByteArray("[LedenBrowse]\nleft=40\ntop=30\nwidth=350\nheight=250\n") << QRect();
        QTest::addRow("%s, left beyond the right edge", where)
            << mdi << QByteArray("[LedenScherm]\nleft=5000\ntop=30\nwidth=350\nheight=250\n") << QRect();
        QTest::addRow("%s, top below the bottom", where)
            << mdi << QByteArray("[LedenScherm]\nleft=40\ntop=5000\nwidth=350\nheight=250\n") << QRect();
        QTest::addRow("%s, negative left", where)
            << mdi << QByteArray("[LedenScherm]\nleft=-1\ntop=30\nwidth=350\nheight=250\n") << QRect();
        QTest::addRow("%s, position without size", where)
            << mdi << QByteArray("[LedenScherm]\nleft=40\ntop=30\n") << QRect();
        QTest::addRow("%s, size not a number keeps the designed one", where)
            << mdi << QByteArray("[ledenscherm]\nLEFT=40\ntop=30\nwidth=breed\nheight=hoog\n")
            << QRect(QPoint(40, 30), designedSize);
    }
}

void TestFormPlace::restore()
{
    QFETCH(bool, inMdiArea);
    QFETCH(QByteArray, saved);
    QFETCH(QRect, expected);
    // With no text given, no file is written, which is the first-open case.
    if (!saved.isEmpty())
        writePlacement(saved);

    const OpenedWindow opened = openWindow(inMdiArea, true);
    settle();
    QCOMPARE(opened.placement(), expected.isNull() ? opened.centred() : expected);
    // A saved state of Normal, or no state at all, restores neither maximised nor minimised.
    QVERIFY(!opened.placed->isMaximized() && !opened.placed->isMinimized());
    delete opened.topLevel;
}

void TestFormPlace::maximisedRestoresMaximised_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::addColumn<QByteArray>("state");
    QTest::newRow("window") << false << QByteArray("Maximized");
    QTest::newRow("window, state in capitals") << false << QByteArray("MAXIMIZED");
    QTest::newRow("MDI child") << true << QByteArray("maximized");
}

// The saved state is read regardless of case. The window opens maximised, and its normal geometry
// is still the saved one: showNormal brings back (40, 30, 350, 250). On closing, that normal
// geometry is saved again, and the state is written as "Maximized" whatever case it was read in.
void TestFormPlace::maximisedRestoresMaximised()
{
    QFETCH(bool, inMdiArea);
    QFETCH(QByteArray, state);
    writePlacement("[LedenScherm]\nleft=40\ntop=30\nwidth=350\nheight=250\nstate=" + state + "\n");

    const OpenedWindow opened = openWindow(inMdiArea, true);
    settle();
    QVERIFY(opened.placed->isMaximized());
    QVERIFY(opened.placement().size() != QSize(350, 250));

    // It returns to the saved placement, and saves that again on closing.
    opened.placed->showNormal();
    // QTRY_COMPARE keeps processing events until the geometry change has arrived or the timeout
    // passes.
    QTRY_COMPARE(opened.placement(), QRect(40, 30, 350, 250));
    opened.placed->showMaximized();
    QTRY_VERIFY(opened.placed->isMaximized());
    delete opened.topLevel;
    IniFile file;
    QVERIFY(file.load(placementPath()));
    QCOMPARE(file.value(section, "left"), QString("40"));
    QCOMPARE(file.value(section, "width"), QString("350"));
    QCOMPARE(file.value(section, "state"), QString("Maximized"));
}

void TestFormPlace::savesNormalGeometryAndState_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("closeChildOnly");
    QTest::newRow("window") << false << false << false;
    QTest::newRow("window maximised") << false << true << false;
    QTest::newRow("MDI child, program ends") << true << false << false;
    QTest::newRow("MDI child maximised, program ends") << true << true << false;
    QTest::newRow("MDI child maximised, child closed") << true << true << true;
}

// The seeded file has a comment line and another window's section, and both must come through
// unchanged. The window's section is appended after a blank line. It always holds the normal
// geometry (50, 60, 320, 240), with state Maximized or Normal. This holds when the top-level
// closes and also when only the MDI child is closed.
void TestFormPlace::savesNormalGeometryAndState()
{
    QFETCH(bool, inMdiArea);
    QFETCH(bool, maximise);
    QFETCH(bool, closeChildOnly);
    writePlacement("; eigen regel\n[LedenBrowse]\nleft=1\n");

    const OpenedWindow opened = openWindow(inMdiArea, true);
    settle();
    opened.placed->move(50, 60);
    opened.placed->resize(320, 240);
    QTRY_COMPARE(opened.placement(), QRect(50, 60, 320, 240));
    if (maximise) {
        opened.placed->showMaximized();
        QTRY_VERIFY(opened.placed->isMaximized());
    }
    if (closeChildOnly) {
        opened.placed->close();
        QTRY_VERIFY(QFile::exists(placementPath()) && QFile(placementPath()).size() > 30);
        delete opened.topLevel;
    } else {
        // With WA_DeleteOnClose, the top-level is gone once the QPointer is null, so the
        // close-time save has run by then.
        opened.topLevel->close();
        QTRY_VERIFY(opened.topLevel.isNull());
    }

    QFile file(placementPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("; eigen regel\n[LedenBrowse]\nleft=1\n\n[LedenScherm]\nleft=50\ntop=60\n"
                                        "width=320\nheight=240\nstate=" +
                                        QByteArray(maximise ? "Maximized" : "Normal") + "\n"));
}

void TestFormPlace::forgetfulWindowNeitherRestoresNorSaves_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::newRow("window") << false;
    QTest::newRow("MDI child") << true;
}

// With remembering off, the maximised placement in the file is not applied: the window stays at
// (7, 9). Moving it and deleting it leave the file byte for byte as written.
void TestFormPlace::forgetfulWindowNeitherRestoresNorSaves()
{
    QFETCH(bool, inMdiArea);
    const QByteArray saved("[LedenScherm]\nleft=40\ntop=30\nwidth=350\nheight=250\nstate=Maximized\n");
    writePlacement(saved);

    const OpenedWindow opened = openWindow(inMdiArea, false);
    settle();
    QCOMPARE(opened.placement(), QRect(QPoint(7, 9), designedSize));
    QVERIFY(!opened.placed->isMaximized());
    opened.placed->move(100, 100);
    delete opened.topLevel;

    QFile file(placementPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

QTEST_MAIN(TestFormPlace)
#include "tst_formplace.moc"
