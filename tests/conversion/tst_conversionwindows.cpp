/*
 * Drives the conversion and import windows through their own widgets against a test database. Each
 * test installs the fixture's ScriptedPrompter in init and removes it in cleanup, so queued
 * answers reply to the windows' questions and every message shown can be checked afterwards. The
 * main window is checked to offer conversion and import only while LEDEN is empty. The conversion
 * window is checked to follow its folder field, convert a version 5 folder and save its log. The
 * import window is checked to map, refuse and unmap fields before importing a small DBF file.
 */
#include "conversion/ui/FrmConversie.h"
#include "conversion/ui/FrmImport.h"
#include "conversion/ui/FrmLogboek.h"
#include "conversion/ui/MainformConversie.h"
#include "shared/DbfWriter.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "Version5Folder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Selects the item of that text in a list.
bool select(QListWidget *list, const QString &text)
{
    // Exact matching keeps "PLAATS" from also finding a mapped entry such as "PLAATS => PLAATS".
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Clearing first leaves only this item selected, so the window sees the same single item
    // whether it reads the current item or the selection.
    list->clearSelection();
    list->setCurrentItem(found.first());
    found.first()->setSelected(true);
    return true;
}

// Writes a two-record windows-1252 DBF with five text fields and one date, both records sharing
// one address and birth date; returns whatever text the writer left in error, which the tests take
// as success when empty.
QString writeImportFile(const QString &path)
{
    DbfWriter writer(path, "windows-1252");
    QString error;
    writer.create({{QStringLiteral("NAAM"), 'C', 20, 0},
                   {QStringLiteral("ADRES"), 'C', 20, 0},
                   {QStringLiteral("NR"), 'C', 6, 0},
                   {QStringLiteral("PC"), 'C', 7, 0},
                   {QStringLiteral("PLAATS"), 'C', 20, 0},
                   {QStringLiteral("GEBOREN"), 'D', 8, 0}},
                  &error);
    // Only the name differs per record, so an import of this file yields two LEDEN rows with equal
    // address fields.
    for (const QString &name : {QStringLiteral("Jansen"), QStringLiteral("Pietersen")}) {
        writer.beginRecord();
        writer.setText(0, name, &error);
        writer.setText(1, QStringLiteral("Dorpsstraat"), &error);
        writer.setText(2, QStringLiteral("1"), &error);
        writer.setText(3, QStringLiteral("1234AB"), &error);
        writer.setText(4, QStringLiteral("Ede"), &error);
        writer.setDate(5, QDate(1980, 1, 1));
        writer.endRecord(&error);
    }
    // Every call writes into the same error string, so only the text left after commit reaches the
    // caller.
    writer.commit(&error);
    return error;
}

} // namespace

class TestConversionWindows : public QObject
{
    Q_OBJECT

private slots:
    // Installing before each test and clearing afterwards keeps queued answers and recorded texts
    // from one test out of the next.
    void init() { Prompter::install(&prompter); }
    void cleanup()
    {
        Prompter::install(nullptr);
        prompter.clear();
    }
    void theMainWindowOpensBothFunctionsOnlyForAnEmptyDatabase();
    void theConversionWindowFollowsTheFolder();
    void theConversionWindowConvertsAndSavesItsLog();
    void theImportWindowMapsChecksAndImports();

private:
    // One temporary folder serves all tests of the object; each test writes under its own name in
    // it ("map", "venster", "import.dbf").
    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

void TestConversionWindows::theMainWindowOpensBothFunctionsOnlyForAnEmptyDatabase()
{
    TestDatabase db;
    TMainform window(db.connection(), {});
    window.show();
    QVERIFY(window.conversionButton()->isEnabled());
    QVERIFY(window.importButton()->isEnabled());
    QCOMPARE(window.statusPanel()->text(),
             QStringLiteral("Kies converteren van Quorix 5.0 of het importeren van andere bestanden."));
    // A single member row is enough to make the database count as not empty.
    QVERIFY(RunStatement(db.connection(),
                         QStringLiteral("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM) VALUES (1, '1', 'A')")));
    // The window is told to check the database again before its buttons and status text are read.
    window.checkDatabase();
    QVERIFY(!window.conversionButton()->isEnabled());
    QVERIFY(!window.importButton()->isEnabled());
    QCOMPARE(window.statusPanel()->text(),
             QStringLiteral("De database is niet leeg, conversie en/of importeren is niet meer mogelijk."));
}

void TestConversionWindows::theConversionWindowFollowsTheFolder()
{
    TestDatabase db;
    const QString folder = dir.filePath(QStringLiteral("map"));
    QCOMPARE(version5::writeFolder(folder), QString());
    TfrmConversie window(db.connection(), {});
    // The parent folder holds no member file, since writeFolder wrote it into the "map" subfolder.
    window.setFolder(dir.path());
    QCOMPARE(window.folderLabel()->text(), QStringLiteral("In deze folder is geen ledenbestand gevonden."));
    QVERIFY(!window.convertButton()->isEnabled());
    // Setting only the edit's text, without setFolder, is enough for the label and the convert
    // button to follow.
    window.folderEdit()->setText(folder);
    QCOMPARE(window.folderLabel()->text(), QStringLiteral("In deze folder is een ledenbestand gevonden."));
    QVERIFY(window.convertButton()->isEnabled());
    QVERIFY(window.statusBar()->findChildren<QLabel *>().size() >= 4);
}

void TestConversionWindows::theConversionWindowConvertsAndSavesItsLog()
{
    TestDatabase db;
    const QString folder = dir.filePath(QStringLiteral("venster"));
    QCOMPARE(version5::writeFolder(folder), QString());
    TfrmConversie::Settings settings;
    settings.databaseFile = db.path();
    settings.backupFolder = dir.filePath(QStringLiteral("backup"));
    settings.logFolder = dir.filePath(QStringLiteral("log"));
    TfrmConversie window(db.connection(), settings);
    window.show();
    window.setFolder(folder);
    // One Yes is queued for each question the conversion run is expected to ask; a missing answer
    // would leave a question unanswered.
    for (int i = 0; i < 6; ++i)
        prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(window.convertButton(), Qt::LeftButton);
    QVERIFY2(window.outcome().ok, qPrintable(window.outcome().error));
    QVERIFY(window.logWindow());
    QCOMPARE(window.logWindow()->lines().last(), QStringLiteral("Conversie voltooid."));
    // After a successful run both the button and the folder field are off, so no second conversion
    // can start from this window.
    QVERIFY(!window.convertButton()->isEnabled());
    QVERIFY(!window.folderEdit()->isEnabled());
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM LEDEN")).toInt(), 4);

    // Closing the log window saves it; the prompter records the save message with the folder in
    // native separators.
    QTest::mouseClick(window.logWindow()->closeButton(), Qt::LeftButton);
    QVERIFY(prompter.texts().contains(QStringLiteral("Logboek wordt opgeslagen in : ") +
                                      QDir::toNativeSeparators(settings.logFolder)));
    QVERIFY(QFile::exists(window.logWindow()->savedTo()));
    QFile log(window.logWindow()->savedTo());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Overgenomen leden : 4"));
}

void TestConversionWindows::theImportWindowMapsChecksAndImports()
{
    TestDatabase db;
    const QString file = dir.filePath(QStringLiteral("import.dbf"));
    QCOMPARE(writeImportFile(file), QString());
    TdmImport import(db.connection());
    TfrmImport window(import, db.connection());
    window.show();
    QVERIFY(!window.okButton()->isEnabled());
    QVERIFY(window.openFile(file));
    // Each of the six DBF fields appears once in the import list before anything is mapped.
    QCOMPARE(window.importList()->count(), 6);

    // Without an import field chosen, and with fields of unlike types.
    window.importList()->clearSelection();
    // With no current item the map button only reports that an import field must be chosen first.
    window.importList()->setCurrentItem(nullptr);
    QTest::mouseClick(window.mapButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts().last(), QStringLiteral("Selecteer eerst een importveld a.u.b."));
    QVERIFY(select(window.importList(), QStringLiteral("NAAM")));
    // A text field onto the date target GEBOREN is refused with the type message and the field
    // stays in the import list, which keeps its six items.
    QVERIFY(select(window.targetList(), QStringLiteral("GEBOREN")));
    QTest::mouseClick(window.mapButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts().last(), ImportTypeMismatchText());
    QCOMPARE(window.importList()->count(), 6);

    // Each mapped pair leaves the import list and shows in the target list as "field => target".
    const QList<QPair<QString, QString>> pairs{
        {"NAAM", "NAAM"}, {"ADRES", "STRAAT"}, {"NR", "NUMMER"}, {"PC", "POSTCODE"}, {"GEBOREN", "GEBOREN"}};
    for (const auto &[field, target] : pairs) {
        QVERIFY(select(window.importList(), field));
        QVERIFY(select(window.targetList(), target));
        QTest::mouseClick(window.mapButton(), Qt::LeftButton);
    }
    QVERIFY(!window.targetList()->findItems(QStringLiteral("ADRES => STRAAT"), Qt::MatchExactly).isEmpty());
    // Without PLAATS there is no import.
    QVERIFY(!window.okButton()->isEnabled());
    QVERIFY(select(window.importList(), QStringLiteral("PLAATS")));
    QVERIFY(select(window.targetList(), QStringLiteral("PLAATS")));
    QTest::mouseClick(window.mapButton(), Qt::LeftButton);
    QVERIFY(window.okButton()->isEnabled());
    // Unmapping gives the field back.
    QVERIFY(select(window.targetList(), QStringLiteral("PLAATS => PLAATS")));
    QTest::mouseClick(window.unmapButton(), Qt::LeftButton);
    QVERIFY(!window.okButton()->isEnabled());
    // An unmapped field returns at the end of the import list.
    QCOMPARE(window.importList()->item(window.importList()->count() - 1)->text(), QStringLiteral("PLAATS"));
    QVERIFY(select(window.importList(), QStringLiteral("PLAATS")));
    QVERIFY(select(window.targetList(), QStringLiteral("PLAATS")));
    QTest::mouseClick(window.mapButton(), Qt::LeftButton);

    // The single Yes answers the import confirmation; the count message follows it.
    prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    QVERIFY(prompter.texts().contains(TdmImport::ConfirmationText(file)));
    QCOMPARE(prompter.texts().last(), QStringLiteral("Er zijn 2 records overgenomen."));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // The file's "1234AB" is stored as "1234 AB", and the DBF date arrives as 1980-01-01 for both
    // records.
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE POSTCODE = '1234 AB' "
                                                        "AND GEBOREN = '1980-01-01'"))
                 .toInt(),
             2);
}

QTEST_MAIN(TestConversionWindows)
#include "tst_conversionwindows.moc"
