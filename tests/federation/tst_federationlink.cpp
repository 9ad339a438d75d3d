// The main program's side of the federation exchange: calling the libraries,
// the error list and the status overview, and registering every federation
// member again.
#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "federation/SchemaImport.h"
#include "kolibrilink/CertificateSetup.h"
#include "kolibrilink/FederationOverview.h"
#include "kolibrilink/LibraryCall.h"
#include "kolibrilink/ui/CertificateSetupFlow.h"
#include "kolibrilink/ui/FederationLinkCommands.h"
#include "kolibrilink/ui/KolibriWindows.h"
#include "members/FederationSchemaElements.h"
#include "members/ui/MemberCommands.h"

#include "../members/MemberFixture.h"
#include "SchemaFixtures.h"
#include "TestCertificates.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The build's program folder from QUORIX_BIN_DIR, where the libraries and programs the tests load
// are found.
QString programFolder()
{
    return qEnvironmentVariable("QUORIX_BIN_DIR");
}

// The exchange library is the one the build made beside the programs.
const QString kolibriLibrary = QStringLiteral("/libkolibri.so");

// A member fixture with the exchange registration schema imported and loaded and the federation
// settings on; its helpers insert received errors and count the error view's rows.
struct Link : MemberFixture
{
    Link()
    {
        // The path is relative to the schemas folder, so '../exchange-schemas/' reaches a sibling
        // folder.
        const SchemaImportResult result = ImportSchemaFile(
            connection(), schemaFixture(QStringLiteral("../exchange-schemas/TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd")));
        if (!result.ok())
            qWarning("%s", qPrintable(result.error));
        data.FieldDefinitionsChanged();
        LoadFederationSchemaElements(data);
        Ini().bond.bondsNaam = QStringLiteral("testbond");
        Ini().vereniging.bondsLid = true;
        Ini().bond.kolibri = true;
    }
    // Clears the federation name set in the constructor so the next test starts without it.
    ~Link() { Ini().bond.bondsNaam.clear(); }

    // A received message with an error, and optionally the request it answers.
    void receivedError(const QString &verzoekId, const QString &code, const QString &stamp, const QString &number,
                       qint64 requestFor = 0, const QString &requestStamp = QString())
    {
        // The row is an error reply: Status 'Afgekeurd', FoutCode 'E1', ONTVSTATUS 0 and
        // VERWSTATUS 1. stamp is pasted into a TIMESTAMP literal, so it must read like '2026-12-01
        // 10:00:00'.
        QVERIFY(
            run(QStringLiteral("INSERT INTO \"ONTVANGEN\" (\"VerzoekID\", \"DatumTijdStempel\", \"FunctieCode\", "
                               "\"Status\", \"FoutCode\", \"OrganisatieLidnummer\", \"ONTVSTATUS\", \"VERWSTATUS\") "
                               "VALUES (?, TIMESTAMP '%1', ?, 'Afgekeurd', 'E1', ?, 0, 1)")
                    .arg(stamp),
                {verzoekId, code, number}));
        // With requestFor, a sent request for that record with the same VerzoekID is added,
        // linking the reply to the member. An empty requestStamp stores NULL as its time. Each
        // such request takes the next MESSAGE_ID, 101 first.
        if (requestFor > 0)
            QVERIFY(run(QStringLiteral("INSERT INTO \"TEVERZENDEN\" (\"MESSAGE_ID\", \"RECORD_ID\", \"VerzoekID\", "
                                       "\"DatumTijdStempel\", \"FunctieCode\", \"VERZSTATUS\") VALUES (?, ?, ?, %1, "
                                       "'VerzoekWijzigenLid', 200)")
                            .arg(requestStamp.isEmpty() ? QStringLiteral("NULL")
                                                        : QStringLiteral("TIMESTAMP '%1'").arg(requestStamp)),
                        {QString::number(++messages), QString::number(requestFor), verzoekId}));
    }
    int errorRows()
    {
        QList<QSqlRecord> rows;
        QString error;
        // A read failure is only warned about; the count is then whatever rows were read, zero if
        // none.
        if (!ReadFederationView(connection(), FederationView::Errors, &rows, &error))
            qWarning("%s", qPrintable(error));
        return int(rows.size());
    }

    // MESSAGE_ID counter for the requests receivedError adds; it starts at 100 and is raised
    // before use.
    int messages = 100;
};

} // namespace

class TestFederationLink : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a library and function that CallLibraryFunction must refuse, with the
    // expected end of the error text; none is called.
    void aLibraryIsCalledByItsCheckedNameOnly_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("called");
        QTest::newRow("missing plug-in") << "ZWEMBOND"
                                         << "ZWEMBONDExport"
                                         << "De DLL kan niet geladen worden." << false;
        // A library name holding a path is refused with the same text as a missing library.
        QTest::newRow("path in the name") << "../kolibri"
                                          << "KolibriInfo"
                                          << "De DLL kan niet geladen worden." << false;
        QTest::newRow("missing function") << "kolibri"
                                          << "AccepteerNwLidMutatie"
                                          << "Functie AccepteerNwLidMutatie niet aanwezig in de DLL." << false;
        // Export names are looked up with their case intact: 'kolibriinfo' does not find
        // KolibriInfo.
        QTest::newRow("export name in other case") << "kolibri"
                                                   << "kolibriinfo"
                                                   << "Functie kolibriinfo niet aanwezig in de DLL." << false;
    }
    void aLibraryIsCalledByItsCheckedNameOnly()
    {
        QFETCH(QString, library);
        QFETCH(QString, function);
        QFETCH(QString, error);
        QFETCH(bool, called);
        // The built library must exist, so the refusals cannot come from a missing file.
        QVERIFY(QFile::exists(programFolder() + kolibriLibrary));
        const LibraryCallResult result = CallLibraryFunction(library, function, programFolder());
        QCOMPARE(result.called, called);
        // Only the ending of the error text is fixed, so endsWith is used.
        QVERIFY2(result.error.endsWith(error), qPrintable(result.error));
    }

    void theErrorListLeavesOutWhatIsOvertakenOrHandled()
    {
        Link f;
        const qint64 id = f.add({{"NAAM", "Fout"}, {"LIDNR", "1"}});
        QVERIFY(id > 0);
        // Empties the queue of the registration add made, so only the requests made below link to
        // the member.
        QVERIFY(f.run("DELETE FROM \"TEVERZENDEN\""));
        // An answered request of the member with an error...
        f.receivedError("R1", "AntwoordWijzigenLid", "2026-12-01 10:00:00", "B1", id, "2026-12-01 09:00:00");
        // ... and a federation mutation without a request.
        f.receivedError("BOND_1", "WijzigenLidBond", "2026-12-02 10:00:00", "B1");
        // Both errors show: the reply to the member's only request, and the federation's own
        // mutation.
        QCOMPARE(f.errorRows(), 2);
        // A newer request of the member overtakes the first error.
        QVERIFY(f.run("INSERT INTO \"TEVERZENDEN\" (\"MESSAGE_ID\", \"RECORD_ID\", \"VerzoekID\", "
                      "\"DatumTijdStempel\") VALUES ('900', ?, 'R2', TIMESTAMP '2026-12-01 11:00:00')",
                      {QString::number(id)}));
        // Request R2 at 11:00 for the same member is newer than R1's 09:00 request, so the reply
        // to R1 leaves the list and only BOND_1 remains.
        QCOMPARE(f.errorRows(), 1);

        // "&Verwijder fout" takes the federation mutation off the list.
        QList<QSqlRecord> rows;
        QString error;
        QVERIFY(ReadFederationView(f.connection(), FederationView::Errors, &rows, &error));
        // rows.first() is BOND_1, the one row left; marking it handled takes it out of the view.
        QVERIFY(MarkErrorHandled(f.connection(), rows.first(), &error));
        QCOMPARE(f.errorRows(), 0);
        // The federation's code column is too short for the mark in front: the code stays as it was.
        QCOMPARE(f.value("SELECT \"FoutCode\" FROM \"ONTVANGEN\" WHERE \"VerzoekID\" = 'BOND_1'").toString(),
                 QStringLiteral("E1"));
    }

    void acceptingAProposedMemberReportsTheMissingFunctionAndKeepsTheError()
    {
        Link f;
        // The code has spaces and lower case, yet the row counts as a federation registration
        // below, so the check trims and ignores case.
        f.receivedError("BOND_7", " aanmeldenlidbond ", "2026-12-03 10:00:00", "B7");
        QList<QSqlRecord> rows;
        QString error;
        QVERIFY(ReadFederationView(f.connection(), FederationView::Errors, &rows, &error));
        QCOMPARE(rows.size(), 1);
        QVERIFY(IsFederationRegistration(rows.first()));
        // The test library has no AccepteerNwLidMutatie, so accepting fails with the
        // missing-function text.
        QVERIFY(!AcceptProposedMember(f.connection(), rows.first(), &error, programFolder()));
        QCOMPARE(error, FunctionMissingText(QStringLiteral("AccepteerNwLidMutatie")));
        // A failed accept leaves the error row listed and its Status unchanged.
        QCOMPARE(f.errorRows(), 1);
        QCOMPARE(f.value("SELECT \"Status\" FROM \"ONTVANGEN\"").toString(), QStringLiteral("Afgekeurd"));
        // The VerzoekID is stored as the call parameter in INSTELLINGEN and is kept though the
        // call failed.
        QCOMPARE(f.value("SELECT WAARDE FROM INSTELLINGEN WHERE CATEGORIE = 'KOLIBRICALLPARM' AND VELD = 'VERZOEKID'")
                     .toString(),
                 QStringLiteral("BOND_7"));
    }

    void theWindowsShowTheRowsAndEnableTheirButtons()
    {
        Link f;
        const qint64 id =
            f.add({{"NAAM", "Status"}, {"LIDNR", "2"}, {"BONDSLID", -1}, {"BONDSSTATUS", 1}, {"Sportklasse", "A"}});
        QVERIFY(id > 0);
        f.receivedError("BOND_8", "AanmeldenLidBond", "2026-12-03 10:00:00", "B8");
        // The lambda answers true for every command name.
        CommandManager commands([](const QString &) { return true; });
        TMainForm mainForm(commands);
        WireMemberCommands(commands, mainForm);
        WireFederationLinkCommands(commands, mainForm);
        // Each federation menu action must have a handler after wiring; the name is the failure
        // message.
        for (const char *name : {"actVerzendenEnOntvangen", "actFoutenLijstVerwerken", "actStatusOverzicht",
                                 "actImporterenSchemas", "actSchemasVerwijderen", "actAlleBondsledenAlsNieuwAanmelden",
                                 "actLedenLijstBondOpvragen", "actKolibriInfo", "actBondExport", "actBondImport"})
            QVERIFY2(commands.hasHandler(QString::fromLatin1(name)), name);

        ShowFederationStatus(mainForm);
        TfrmStatusOverzicht *status = TfrmStatusOverzicht::instance();
        QVERIFY(status);
        QCOMPARE(status->windowTitle(), QStringLiteral("Kolibri statusoverzicht"));
        // One member row: the added federation member with BONDSSTATUS 1, shown as 'Te verzenden'.
        QCOMPARE(status->members().table()->model()->rowCount(), 1);
        QCOMPARE(status->members().table()->model()->index(0, 0).data().toString(), QStringLiteral("Te verzenden"));
        QCOMPARE(status->messages().table()->model()->rowCount(), 1); // the registration, not answered
        QVERIFY(status->findChild<QPushButton *>("btnNaarLid")->isEnabled());

        // true asks for the automatic opening; with rows present it shows the window all the same.
        ShowFederationErrorList(mainForm, true);
        TfrmFoutenLijst *errors = TfrmFoutenLijst::instance();
        QVERIFY(errors);
        QCOMPARE(errors->errors().table()->model()->rowCount(), 1);
        QVERIFY(errors->findChild<QPushButton *>("btnAccepteerNwLid")->isEnabled());
        // The window looks for the exchange library in the folder set here.
        errors->setProgramFolder(programFolder());
        errors->AccepteerNwLid();
        QCOMPARE(f.prompter.lastText(), FunctionMissingText(QStringLiteral("AccepteerNwLidMutatie")));
        QCOMPARE(errors->errors().table()->model()->rowCount(), 1);
        // The queued Yes answers the confirmation VerwijderFout asks.
        f.prompter.answer(PromptAnswer::Yes);
        errors->VerwijderFout();
        QCOMPARE(errors->errors().table()->model()->rowCount(), 0);
        QVERIFY(!errors->findChild<QPushButton *>("btnVerwijderFout")->isEnabled());
        // Closing the subwindows and running deferred deletes destroys both windows, so the next
        // ShowFederationErrorList starts without an open list.
        mainForm.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Nothing to show: the automatic opening shows nothing, the menu says so.
        f.prompter.clear();
        // With the list empty, the automatic opening neither opens a window nor prompts, while the
        // menu call, false, tells the user.
        ShowFederationErrorList(mainForm, true);
        QVERIFY(!TfrmFoutenLijst::instance());
        QVERIFY(f.prompter.texts().isEmpty());
        ShowFederationErrorList(mainForm, false);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("De foutenlijst is leeg."));
    }

    void theCertificateFillsTheFederationSettings()
    {
        QTemporaryDir work;
        QTemporaryDir store;
        TestCertificates certs(work.path());
        QVERIFY2(certs.makeCa("ca", "/O=Testbond/CN=Testbond Test CA certificaat"), qPrintable(certs.error));
        // The subject holds federation name and club number together in O as 'TESTBOND/12345',
        // with the slash escaped, and the GUID in OU; these come back as federationName,
        // clubNumber and unit.
        QVERIFY2(certs.makeCertificate("ca", "club", "/C=NL/O=TESTBOND\\/12345/OU=6F1C2B7A/CN=Zwemclub De Golf"),
                 qPrintable(certs.error));
        QVERIFY(TestCertificates::copy(certs.certificateFile("club"), QDir(store.path()).filePath("club.pem")));
        QVERIFY(TestCertificates::copy(certs.certificateFile("ca"), QDir(store.path()).filePath("ca.pem")));
        QString error;
        const QList<FederationCertificate> found = ListFederationCertificates(&error, store.path());
        QCOMPARE(found.size(), 1); // the CA is no club's certificate
        QCOMPARE(found[0].federationName(), QStringLiteral("TESTBOND"));
        QCOMPARE(found[0].clubNumber(), QStringLiteral("12345"));
        QCOMPARE(found[0].unit, QStringLiteral("6F1C2B7A"));
        QVERIFY(found[0].isTestCertificate());

        ScriptedPrompter prompter;
        QDialog dialog;
        dialog.setWindowTitle("Diverse instellingen");
        QCheckBox member, kolibri, automatic;
        // broker starts with a host the setup does not know, which is why it asks to replace it;
        // afterwards it holds TestBrokerHost.
        QLineEdit name, number, guid, issuer, broker("oud.example.org"), server;
        CertificateSetupForm form;
        form.dialog = &dialog;
        form.bondsLid = &member;
        form.kolibri = &kolibri;
        form.autoImport = &automatic;
        form.bondsNaam = &name;
        form.bondsNummer = &number;
        form.guid = &guid;
        form.issuer = &issuer;
        form.broker = &broker;
        form.schemaServer = &server;
        form.storeFolder = store.path();
        // The answers are taken in the order the setup asks.
        prompter.answer(PromptAnswer::Yes); // replace the unknown broker
        prompter.answer(PromptAnswer::Yes); // use the exchange
        prompter.answer(PromptAnswer::No);  // no automatic import
        RunCertificateSetup(form);
        QVERIFY(member.isChecked());
        QCOMPARE(name.text(), QStringLiteral("TESTBOND"));
        QCOMPARE(number.text(), QStringLiteral("12345"));
        QCOMPARE(guid.text(), QStringLiteral("6F1C2B7A"));
        QCOMPARE(issuer.text(), QStringLiteral("Testbond Test CA certificaat"));
        QCOMPARE(broker.text(), TestBrokerHost);
        QVERIFY(kolibri.isChecked());
        QVERIFY(!automatic.isChecked());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Diverse instellingen"));
        QVERIFY(prompter.texts().contains(QStringLiteral("Certificaat gevonden, bond TESTBOND wordt geïnstalleerd.")));
    }

    void reRegistrationQueuesEveryFederationMemberOnce()
    {
        Link f;
        const qint64 first = f.add({{"NAAM", "Een"}, {"LIDNR", "1"}, {"BONDSLID", -1}, {"Sportklasse", "A"}});
        const qint64 second = f.add({{"NAAM", "Twee"}, {"LIDNR", "2"}, {"BONDSLID", -1}, {"Sportklasse", "B"}});
        // A member with BONDSLID 0 is no federation member and must not be queued.
        QVERIFY(f.add({{"NAAM", "Geen"}, {"LIDNR", "3"}, {"BONDSLID", 0}}) > 0);
        QVERIFY(first > 0 && second > 0);
        // An earlier received message; re-registration is expected to leave ONTVANGEN empty.
        f.receivedError("R1", "AntwoordWijzigenLid", "2026-12-01 10:00:00", "B1");

        // A federation member without federation data blocks it.
        QVERIFY(f.run("DELETE FROM BNDLEDEN WHERE RECORD_ID = ?", {QString::number(second)}));
        // missing counts federation members without a BNDLEDEN row and firstMissing is the first
        // of them, here the second member just deleted.
        ReRegistrationCheck check;
        QString error;
        QVERIFY(CheckReRegistration(f.connection(), &check, &error));
        QCOMPARE(check.missing, 1);
        QCOMPARE(check.firstMissing, second);
        QVERIFY(MissingFederationDataText(check).startsWith(QStringLiteral("Er is een lid aangetroffen")));

        // Restores the BNDLEDEN row so the check passes and re-registration can run.
        QVERIFY(
            f.run("INSERT INTO BNDLEDEN (\"RECORD_ID\", \"Sportklasse\") VALUES (?, 'B')", {QString::number(second)}));
        int count = 0;
        QVERIFY2(ReRegisterAllMembers(f.connection(), f.data, &count, &error), qPrintable(error));
        // Two of the three members have BONDSLID -1, so two registrations are queued and both
        // members get BONDSSTATUS 1.
        QCOMPARE(count, 2);
        QCOMPARE(f.count("TEVERZENDEN"), 2);
        QCOMPARE(f.count("TEVERZENDEN", "\"FunctieCode\" = 'VerzoekAanmeldenLid'"), 2);
        QCOMPARE(f.count("ONTVANGEN"), 0);
        QCOMPARE(f.column(first, "BONDSSTATUS").toInt(), 1);
        QCOMPARE(f.count("LEDEN", "BONDSSTATUS = 1"), 2);
    }
};

QTEST_MAIN(TestFederationLink)
#include "tst_federationlink.moc"
