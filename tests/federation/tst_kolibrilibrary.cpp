// libkolibri.so as the main program uses it: loaded with dlopen, its
// parameterless entry points looked up by name and called; each reads the
// INI file and opens the database itself.
#include "federation/SchemaImport.h"
#include "shared/Procedures.h"

#include "ModalDialogs.h"
#include "SchemaFixtures.h"
#include "SchemaWebServer.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <dlfcn.h>

namespace {

using EntryPoint = void (*)();

// Runs answer on the next message box as soon as it is shown.
void whenMessageBoxShown(const std::function<void(QMessageBox *)> &answer)
{
    // A heap timer polls every 5 ms, since the box appears only inside the modal loop of the call
    // that follows; it stops and deletes itself at the first visible message box, so answer runs
    // once.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(box);
    });
    timer->start();
}

// The texts of the message boxes shown, each answered with answer.
struct Boxes
{
    // Texts in the order shown; a dialog that is no message box is recorded as '(geen
    // berichtvenster: title)' and closed.
    QStringList texts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // How many boxes to answer; next stops arming once texts holds that many.
    int expected = 0;

    void expect(int count)
    {
        expected = count;
        next();
    }
    void next()
    {
        if (texts.size() >= expected)
            return;
        // Arms a watcher for one modal; each answered box re-arms it before the click, since the
        // click may at once open the next box.
        whenModalShown([this](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box) {
                texts << QStringLiteral("(geen berichtvenster: %1)").arg(dialog->windowTitle());
                dialog->close();
                return;
            }
            texts << box->text();
            QAbstractButton *button = box->button(answer);
            // Without a button of the wanted kind, the first button is clicked.
            if (!button)
                button = box->buttons().value(0);
            next();
            button->click();
        });
    }
};

} // namespace

class TestKolibriLibrary : public QObject
{
    Q_OBJECT

    void *library = nullptr;
    QString iniPath;

    // Resolves an export of the loaded library; a missing one ends the whole run with qFatal.
    EntryPoint entry(const char *name)
    {
        auto *function = reinterpret_cast<EntryPoint>(dlsym(library, name));
        if (!function)
            qFatal("libkolibri.so has no entry point %s", name);
        return function;
    }

    // Rewrites the INI the library reads through QUORIX_INI: federation TESTBOND, the database
    // path, a backup folder, and any extra sections after them.
    void writeIni(const QString &database, const QString &extra = QString())
    {
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[Bond]\nBondsNaam=TESTBOND\n[Database]\nDatabase=%1\nBackupMap=%2\n%3")
                       .arg(database, TestDatabase::scratchFolder() + "/backups", extra)
                       .toUtf8());
    }

private slots:
    void initTestCase()
    {
        const QString path = qEnvironmentVariable("QUORIX_BIN_DIR") + "/libkolibri.so";
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here instead of
        // during a test; RTLD_LOCAL keeps the library's symbols to itself.
        library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library, dlerror());
        iniPath = TestDatabase::scratchFolder() + "/Quorix.ini";
        // Set before any entry point runs, as each reads the INI itself.
        qputenv("QUORIX_INI", QFile::encodeName(iniPath));
        QDir().mkpath(TestDatabase::scratchFolder() + "/backups");
    }

    void cleanupTestCase()
    {
        if (library)
            dlclose(library);
    }

    void allSixEntryPointsAreExported()
    {
        for (const char *name : {"ImporteerSchema", "ImporteerSchemasViaInternet", "VerwijderSchema",
                                 "VerzendenOntvangen", "AanvraagLedenlijst", "KolibriInfo"})
            QVERIFY2(dlsym(library, name), name);
    }

    void withoutADatabaseACallDoesNothing()
    {
        // The database file does not exist, so the entry points should return without showing
        // anything.
        writeIni(TestDatabase::scratchFolder() + "/missing.fdb");
        QStringList shown;
        QTimer watch; // closes whatever would be shown, so that the test cannot hang
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown << dialog->windowTitle();
                dialog->close();
            }
        });
        watch.start();
        // A modal dialog would run its own event loop, where the watch timer fires and closes it.
        entry("KolibriInfo")();
        entry("VerzendenOntvangen")();
        QVERIFY(shown.isEmpty());
    }

    void infoShowsTheNewestVersions()
    {
        TestDatabase db;
        QVERIFY(ImportSchemaFile(db.connection(), schemaFixture("TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd")).ok());
        // 1.2.1.9.1 is imported after 1.2.1.10.1, yet info shows 1.10 as newest, so versions
        // compare as numbers, not as text.
        QVERIFY(ImportSchemaFile(db.connection(), schemaFixture("TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd")).ok());
        db.close();
        writeIni(db.path());
        QStringList shown;
        whenModalShown([&](QWidget *dialog) {
            shown << dialog->windowTitle();
            for (const char *function : {"AanmeldenLid", "AfmeldenLid"})
                if (auto *label = dialog->findChild<QLabel *>(function))
                    shown << label->text();
            dialog->close();
        });
        entry("KolibriInfo")();
        QCOMPARE(shown, QStringList({"Kolibri Info", "Versie 1.2.1.10.1", "Niet aanwezig"}));
    }

    void sendAndReceiveNeedsTheQueue()
    {
        TestDatabase db;
        db.close();
        writeIni(db.path());
        Boxes boxes;
        // expect runs before the entry point because the box blocks inside the call and the
        // watcher must already be armed.
        boxes.expect(1);
        entry("VerzendenOntvangen")();
        QCOMPARE(boxes.texts,
                 QStringList({"De tabel TEVERZENDEN bestaat nog niet\n\rU dient eerst de Kolibri schema's te "
                              "importeren."}));
    }

    void aMemberListOnlyGoesIntoAnEmptyDatabase()
    {
        TestDatabase db;
        QVERIFY(ImportSchemaFile(db.connection(), schemaFixture("TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd")).ok());
        // A member in LEDEN makes the database not empty.
        QVERIFY(RunStatement(db.connection(), "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM) VALUES (1, '1', 'Jansen')"));
        db.close();
        writeIni(db.path());
        Boxes boxes;
        boxes.expect(1);
        entry("AanvraagLedenlijst")();
        QCOMPARE(boxes.texts, QStringList({"Het inlezen van een ledenlijst kan alleen op een lege database."}));
    }

    void removingAsksMakesABackupAndRemoves()
    {
        TestDatabase db;
        QVERIFY(ImportSchemaFile(db.connection(), schemaFixture("TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd")).ok());
        db.close();
        writeIni(db.path());

        Boxes refused;
        refused.answer = QMessageBox::No;
        refused.expect(1);
        // Answering No keeps the schema tables, checked after reopening the database.
        entry("VerwijderSchema")();
        QCOMPARE(refused.texts.size(), 1);
        QVERIFY(refused.texts.first().startsWith("LET OP: alle schema-informatie"));
        QVERIFY(db.reopen());
        QVERIFY(TableExists(db.connection(), "BNDLEDEN"));
        db.close();

        // Counts .fbk backups first, so the accepted removal can be shown to add exactly one.
        const int backupsBefore = QDir(TestDatabase::scratchFolder() + "/backups").entryList({"*.fbk"}).size();
        Boxes accepted;
        accepted.answer = QMessageBox::Yes;
        accepted.expect(2);
        entry("VerwijderSchema")();
        QCOMPARE(accepted.texts.size(), 2);
        QVERIFY2(accepted.texts.at(1).startsWith("Alle Kolibri schema's zijn uit de database verwijderd."),
                 qPrintable(accepted.texts.at(1)));
        QCOMPARE(QDir(TestDatabase::scratchFolder() + "/backups").entryList({"*.fbk"}).size(), backupsBefore + 1);
        QVERIFY(db.reopen());
        QVERIFY(!TableExists(db.connection(), "BNDLEDEN"));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Schema\"").toInt(), 0);
    }

    void schemasComeFromTheSchemaServer()
    {
        TestDatabase db;
        db.close();
        SchemaWebServer server;
        const QString directory = "/schemas/testbond/";
        const QString file = "TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd";
        // The directory page is a list of links to schema files; the server serves both it and the
        // file it names.
        server.serve(directory, QStringLiteral("<a href=\"%1\">%1</a>").arg(file).toUtf8());
        QFile schema(schemaFixture(file));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        server.serve(directory + file, schema.readAll());
        // The schema server setting points at the local server's base url.
        writeIni(db.path(), QStringLiteral("[Kolibri]\nSchemaServer=%1\n").arg(server.url()));
        Boxes boxes;
        boxes.expect(1);
        entry("ImporteerSchemasViaInternet")();
        QCOMPARE(boxes.texts, QStringList({FieldSettingsAddedText}));
        QVERIFY(db.reopen());
        QCOMPARE(QueryValue(db.connection(), "SELECT \"SchemaNaam\" FROM \"Schema\"").toString(), file);
    }

    void theImportWindowImportsAFile()
    {
        TestDatabase db;
        db.close();
        writeIni(db.path());
        QStringList texts;
        whenModalShown([&](QWidget *dialog) {
            texts << dialog->windowTitle();
            dialog->findChild<QLineEdit *>("edtBestandsnaam")
                ->setText(schemaFixture("TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd"));
            // The message box opens during the import the button starts; the dialog's close is
            // posted so it happens after the box is gone.
            whenMessageBoxShown([&, dialog](QMessageBox *box) {
                texts << box->text();
                box->close();
                QTimer::singleShot(0, dialog, &QWidget::close);
            });
            // The click is posted, so this handler returns first and the click runs inside the
            // dialog's event loop.
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == "&Importeren")
                    QTimer::singleShot(0, button, &QPushButton::click);
        });
        entry("ImporteerSchema")();
        QCOMPARE(texts, QStringList({"Import van Kolibri definities", FieldSettingsAddedText}));
        QVERIFY(db.reopen());
        QVERIFY(TableExists(db.connection(), "TEVERZENDEN"));
    }
};

QTEST_MAIN(TestKolibriLibrary)
#include "tst_kolibrilibrary.moc"
