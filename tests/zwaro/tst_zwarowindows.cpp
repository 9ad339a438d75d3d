// The two windows of the tennis plug-in, and libzwaro.so as the main program
// and quorix-cli load it: by absolute path, its entry points by name.
#include "shared/IniSettings.h"
#include "zwaro/FederationPlugin.h"
#include "zwaro/ZwaroHeadless.h"
#include "zwaro/ZwaroSettings.h"
#include "zwaro/ui/ZwaroExportDlg.h"
#include "zwaro/ui/ZwaroImportDlg.h"

#include "ModalDialogs.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ZwaroFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The export window shows this exact question when the export file already exists in the chosen
// folder; the test compares prompt texts verbatim, so it must match character for character.
const QString overwriteQuestion = "Het exportbestand bestaat reeds in deze map. Overschrijven?";

// Succeeds only if the file opens and every byte is written, so a short write counts as a failure.
// QFile closes the file when it goes out of scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A federation member whose change is ready to be sent.
bool insertChangedMember(Connection &c)
{
    // Record id 101 is the row that the import test reads back afterwards. The EXTRA7 value
    // 12345679 is the same number that test puts in the second field of its return line.
    return InsertZwaroMember(c, 101,
                             {{"GEWIJZIGD", 2},
                              {"BONDSLID", -1},
                              {"NAAM", "Jansen"},
                              {"VOORLETTERS", "J."},
                              {"HUISNUMMER", 12},
                              {"POSTCODE", "1234 AB"},
                              {"GESLACHT", "M"},
                              {"GEBOREN", QDate(1980, 3, 5)}},
                             {{"EXTRA7", 12345679}});
}

// This folder is where the tests expect libzwaro.so, and every plug-in load is pointed at it.
QString binFolder()
{
    return qEnvironmentVariable("QUORIX_BIN_DIR");
}

// Matches the sink callback handed to the headless entry points, and the context must point to a
// QStringList. Error lines get a "! " prefix so a check can tell them apart from reports, as the
// missing-database case expects.
void collect(int isError, const char *text, void *context)
{
    static_cast<QStringList *>(context)->append((isError ? "! " : "") + QString::fromUtf8(text));
}

} // namespace

class TestZwaroWindows : public QObject
{
    Q_OBJECT

    QString iniPath;

    // The plug-in's entry points take their bond number and database from this file, so rewriting
    // it between calls changes which database they open.
    void writeIni(const QString &database)
    {
        // A failed QVERIFY here returns only from writeIni, so the calling test still runs on and
        // fails at a later check.
        QVERIFY(writeFile(iniPath, QStringLiteral("[Bond]\nBondsNaam=Zwaro\nBondsNummer=1234\n[Database]\n"
                                                  "Database=%1\n")
                                       .arg(database)
                                       .toUtf8()));
    }

private slots:
    void initTestCase()
    {
        iniPath = TestDatabase::scratchFolder() + "/Quorix.ini";
        // Set once, before any test, so every settings read in this process and in the loaded
        // plug-in uses the scratch file.
        qputenv("QUORIX_INI", QFile::encodeName(iniPath));
    }

    // Runs before each test and each data row. With bond number 1234, the exchange files are named
    // Exp01234.txt and Ret01234.txt.
    void init() { Ini().bond.bondsNummer = "1234"; }

    void exportWindowWritesTheFileAndKeepsTheFolder()
    {
        TestDatabase db;
        QVERIFY(insertChangedMember(db.connection()));
        QTemporaryDir folder;
        QTemporaryDir other;
        ScriptedPrompter prompter;
        // Saved before the window is built, because the constructor fills edtExportMap from the
        // stored folder.
        QVERIFY(SaveZwaroExchangeFolder(folder.path()));
        {
            // The block destroys the window before the stored folder is read back at its end.
            TfrmZwaroExport window(db.connection());
            QCOMPARE(window.windowTitle(), QString("Quorix 6 - ZWARO Export"));
            QCOMPARE(window.edtExportMap->text(), folder.path());
            QVERIFY(window.btnExporteren->isEnabled());
            window.show();
            QTest::mouseClick(window.btnExporteren, Qt::LeftButton);
            QCOMPARE(prompter.lastText(), QString("1 records geexporteerd; \n0 records afgekeurd."));
            QVERIFY(QFile::exists(QDir(folder.path()).filePath("Exp01234.txt")));
            // Leaving the edit asks nothing about the file just written.
            emit window.edtExportMap->editingFinished();
            // Only the export summary was prompted: no overwrite question, although Exp01234.txt
            // now exists.
            QCOMPARE(prompter.texts().size(), 1);
            QVERIFY(window.btnExporteren->isEnabled());
            window.edtExportMap->clear();
            // The folder text is checked as it is typed. A folder that does not exist disables
            // export, and an existing one enables it again.
            QTest::keyClicks(window.edtExportMap, "/nonexistent");
            QVERIFY(!window.btnExporteren->isEnabled());
            window.edtExportMap->clear();
            QTest::keyClicks(window.edtExportMap, other.path());
            QVERIFY(window.btnExporteren->isEnabled());
            QTest::mouseClick(window.btnSluiten, Qt::LeftButton);
        }
        // The folder stored is the last valid one typed, not the one the window opened with.
        QCOMPARE(ZwaroExchangeFolder(), other.path());
    }

    void anExistingExportFileIsOverwrittenOnlyOnYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void anExistingExportFileIsOverwrittenOnlyOnYes()
    {
        QFETCH(bool, yes);
        TestDatabase db;
        QTemporaryDir folder;
        QVERIFY(writeFile(QDir(folder.path()).filePath("Exp01234.txt"), "oud\r\n"));
        ScriptedPrompter prompter;
        QVERIFY(SaveZwaroExchangeFolder(folder.path()));
        // The answer is scripted before the window exists, because the constructor itself asks the
        // overwrite question.
        prompter.answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        TfrmZwaroExport window(db.connection());
        QCOMPARE(prompter.texts(), QStringList{overwriteQuestion});
        // Answering No leaves export disabled, while Yes enables it.
        QCOMPARE(window.btnExporteren->isEnabled(), yes);
    }

    void exportWithNothingChangedSaysSo()
    {
        TestDatabase db;
        QTemporaryDir folder;
        ScriptedPrompter prompter;
        QVERIFY(SaveZwaroExchangeFolder(folder.path()));
        TfrmZwaroExport window(db.connection());
        QTest::mouseClick(window.btnExporteren, Qt::LeftButton);
        // With no changed members, two prompts appear: a notice, then the summary with zero
        // counts.
        QCOMPARE(prompter.texts(), (QStringList{"Er zijn geen gewijzigde records te exporteren.",
                                                "0 records geexporteerd; \n0 records afgekeurd."}));
    }

    void importWindowReadsTheReturnFile()
    {
        TestDatabase db;
        QVERIFY(insertChangedMember(db.connection()));
        QTemporaryDir folder;
        ScriptedPrompter prompter;
        QVERIFY(SaveZwaroExchangeFolder(folder.path()));
        TfrmZwaroImport window(db.connection());
        QCOMPARE(window.windowTitle(), QString("Quorix 6 - ZWARO Import"));
        const QString file = QDir(folder.path()).filePath("Ret01234.txt");
        // The default import path is Ret01234.txt in the exchange folder. It does not exist yet,
        // so import starts disabled.
        QCOMPARE(window.edtImportBestand->text(), file);
        QVERIFY(!window.btnImporteren->isEnabled());
        // A tab-separated return line whose second field is the member's EXTRA7 value and whose
        // last field ends up in STRAAT.
        QVERIFY(writeFile(file, "\t12345679\t2\tJansen\t\t\t\tKerkstraat\r\n"));
        window.edtImportBestand->clear();
        // Retyping the path makes the window check it again, and it now finds the file.
        QTest::keyClicks(window.edtImportBestand, file);
        QVERIFY(window.btnImporteren->isEnabled());
        QTest::mouseClick(window.btnImporteren, Qt::LeftButton);
        QCOMPARE(prompter.lastText(), QString("ZWARO import afgerond. \n1 records verwerkt.\n0 records afgekeurd."));
        QCOMPARE(QueryValue(db.connection(), "SELECT STRAAT FROM LEDEN WHERE RECORD_ID = 101").toString(),
                 QString("Kerkstraat"));
    }

    void pluginExportsItsEntryPoints()
    {
        FederationPlugin plugin;
        QString error;
        QVERIFY2(plugin.load(ZwaroPluginName, &error, binFolder()), qPrintable(error));
        QVERIFY(QFile::exists(binFolder() + "/libzwaro.so"));
        // QVERIFY2 reports the entry point name that failed to resolve.
        for (const char *name : {"ZWAROExport", "ZWAROImport", "ZWAROExportHeadless", "ZWAROImportHeadless"})
            QVERIFY2(plugin.function(name, &error), name);
        // Export names are matched as the library spells them.
        QVERIFY(!plugin.function("ZwaroExport", &error));
        // The lookup is case-sensitive, and the failure text names the function that was asked
        // for.
        QCOMPARE(error, QString("Functie ZwaroExport niet aanwezig in de DLL."));
    }

    void loaderRefusesOtherNamesAndMissingPlugins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // Names containing a path or a hyphen are refused with their own message. A valid but
        // absent name is reported with its library file, as in GEENBOND giving libgeenbond.so.
        QTest::newRow("a path") << "../zwaro"
                                << "De bondsnaam \"../zwaro\" is geen geldige naam";
        QTest::newRow("a hyphen") << "zw-aro"
                                  << "De bondsnaam \"zw-aro\" is geen geldige naam";
        QTest::newRow("no such plug-in") << "GEENBOND"
                                         << "libgeenbond.so";
    }

    void loaderRefusesOtherNamesAndMissingPlugins()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        FederationPlugin plugin;
        QString reason;
        QVERIFY(!plugin.load(name, &reason, binFolder()));
        // Every refusal ends with the same suffix after the specific reason.
        QVERIFY2(reason.contains(error) && reason.endsWith(": De DLL kan niet geladen worden."), qPrintable(reason));
    }

    void headlessExportReportsThroughTheSink()
    {
        TestDatabase db;
        QVERIFY(insertChangedMember(db.connection()));
        writeIni(db.path());
        QTemporaryDir folder;
        FederationPlugin plugin;
        QString error;
        QVERIFY(plugin.load(ZwaroPluginName, &error, binFolder()));
        // The looked-up pointer has to be cast to the headless signature before it can be called.
        const auto exportTo =
            reinterpret_cast<ZwaroExportHeadlessFunction>(plugin.function("ZWAROExportHeadless", &error));
        QStringList texts;
        // The result is 0 on success, with the report delivered only through the sink.
        QCOMPARE(exportTo(QFile::encodeName(folder.path()).constData(), collect, &texts), 0);
        QCOMPARE(texts.value(0), QString("1 records geexporteerd; \n0 records afgekeurd."));
        QVERIFY(QFile::exists(QDir(folder.path()).filePath("Exp01234.txt")));

        // A database that is not there is reported, not ignored.
        writeIni(TestDatabase::scratchFolder() + "/weg.fdb");
        texts.clear();
        QCOMPARE(exportTo(QFile::encodeName(folder.path()).constData(), collect, &texts), 1);
        QCOMPARE(texts, QStringList{"! De database " + TestDatabase::scratchFolder() + "/weg.fdb bestaat niet."});
    }

    void windowEntryPointShowsItsWindowOrTheConnectionFailure()
    {
        TestDatabase db;
        writeIni(db.path());
        FederationPlugin plugin;
        QString error;
        QVERIFY(plugin.load(ZwaroPluginName, &error, binFolder()));
        // Window entry points take no arguments and return only after their modal dialog closes.
        const auto entry = reinterpret_cast<void (*)()>(plugin.function("ZWAROImport", &error));
        QString title;
        // Registered before entry() because entry() blocks until the dialog closes; without the
        // handler the test would hang.
        whenModalShown([&title](QWidget *dialog) {
            title = dialog->windowTitle();
            dialog->close();
        });
        entry();
        QCOMPARE(title, QString("Quorix 6 - ZWARO Import"));

        writeIni(TestDatabase::scratchFolder() + "/weg.fdb");
        QString text;
        whenModalShown([&text](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            // Falls back to the title when the modal is not a message box, so the check below
            // fails with a readable text instead of crashing.
            text = box ? box->text() : dialog->windowTitle();
            dialog->close();
        });
        entry();
        QCOMPARE(text, "De database " + TestDatabase::scratchFolder() + "/weg.fdb bestaat niet.");
    }
};

// Builds main for this test class. The moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_MAIN(TestZwaroWindows)
#include "tst_zwarowindows.moc"
