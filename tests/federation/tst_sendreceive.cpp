// One send-and-receive run against a broker on 127.0.0.1: requests go out
// signed, the mailbox is emptied, and the answers reach the members.
#include "exchange/SendReceive.h"
#include "exchange/ui/ExchangeReportDlg.h"
#include "exchange/ui/VerzOntvDlg.h"
#include "federation/SchemaImport.h"
#include "members/FederationSchemaElements.h"
#include "shared/IniFile.h"

#include "../members/MemberFixture.h"
#include "CliRunner.h"
#include "KolibriBroker.h"
#include "SchemaFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

const QString federationMember = QStringLiteral("BONDSLID = -1");

// Gives each test a member database with the three exchange schemas imported and federation
// settings in Ini(), with log files written to a temporary directory. The destructor clears only
// the federation name and number and the log directory variable.
struct Exchange : MemberFixture
{
    Exchange()
    {
        // A failed import only logs a warning, so the fixture is still built; assertions that
        // depend on that schema then fail instead.
        for (const char *schema : {"TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd", "TESTBOND_WijzigenLid_V1.2.2.3.1.xsd",
                                   "TESTBOND_AfmeldenLid_V1.2.1.3.1.xsd"}) {
            const SchemaImportResult result = ImportSchemaFile(
                connection(), schemaFixture(QStringLiteral("../exchange-schemas/") + QString::fromLatin1(schema)));
            if (!result.ok())
                qWarning("%s", qPrintable(result.error));
        }
        // Runs once, after all three imports, so the definitions and federation elements are
        // reloaded with every imported schema in place.
        data.FieldDefinitionsChanged();
        LoadFederationSchemaElements(data);
        // Name and number form the request id prefix "testbond/12345_" that the first test checks.
        Ini().bond.bondsNaam = QStringLiteral("testbond");
        Ini().bond.bondsNummer = QStringLiteral("12345");
        Ini().kolibri.guidZender = QStringLiteral("{6F1C2B7A-0000-0000-0000-000000000001}");
        Ini().vereniging.bondsLid = true;
        Ini().bond.kolibri = true;
        // Points the log output at `logs`, so the first test can check Sendlog.txt there and the
        // directory is removed with the fixture.
        qputenv("QUORIX_LOG_DIR", QFile::encodeName(logs.path()));
    }
    ~Exchange()
    {
        Ini().bond.bondsNaam.clear();
        Ini().bond.bondsNummer.clear();
        qunsetenv("QUORIX_LOG_DIR");
    }

    // A complete federation member; its registration is queued.
    qint64 addMember(const QString &name, const QString &number = QString())
    {
        // Without a number, LIDNR comes from the counter: the first call in a fixture gives "1",
        // the next "2". BONDSLID -1 with BONDSSTATUS 1 is the state whose registration the tests
        // expect to find queued in TEVERZENDEN.
        return add({{"NAAM", name},
                    {"LIDNR", number.isEmpty() ? QString::number(++members) : number},
                    {"VOORLETTERS", "A.B."},
                    {"GESLACHT", "M"},
                    {"GEBOREN", QDate(1990, 5, 1)},
                    {"STRAAT", "Dorpsstraat"},
                    {"HUISNUMMER", 7},
                    {"POSTCODE", "1234 AB"},
                    {"PLAATS", "Ergens"},
                    {"BONDSLID", -1},
                    {"BONDSSTATUS", 1},
                    {"Sportklasse", "A"},
                    {"Scheidsrechter", "0"},
                    {"Spelerspas", "N"}});
    }

    // Takes the rest of the options from Ini() and overrides only the broker host and the timeout.
    // With `memberList` true the run is expected to also send one /VerzoekLedenlijst request.
    ExchangeRunResult exchange(KolibriBroker &broker, bool memberList = false)
    {
        ExchangeRunOptions options = ExchangeRunOptionsFromIni(memberList);
        options.broker.broker = broker.host();
        options.broker.timeoutSeconds = 20;
        return RunSendAndReceive(connection(), data, options);
    }

    // The column name is put into the SQL text because identifiers cannot be bound; it only ever
    // comes from string literals in these tests. The request id is bound as a parameter.
    QVariant received(const QString &column, const QString &verzoekId)
    {
        return value(QStringLiteral("SELECT \"%1\" FROM \"ONTVANGEN\" WHERE \"VerzoekID\" = ?").arg(column),
                     {verzoekId});
    }

    QTemporaryDir logs;
    int members = 0;
};

// The club's certificate in a store of its own, for the whole test program.
struct Certificates
{
    // Makes a CA and a club certificate whose subject names the federation and number, then copies
    // the certificate and key into a separate store that QUORIX_CERT_STORE points at. The `&&`
    // chain stops at the first failing step and leaves `ok` false, which initTestCase reports. The
    // escaped slash keeps "TESTBOND/12345" as one O value rather than starting a new attribute.
    Certificates()
    {
        certs = std::make_unique<TestCertificates>(work.path());
        ok = certs->makeCa(QStringLiteral("ca"), QStringLiteral("/O=Testbond Certificatiedienst/CN=Testbond CA")) &&
             certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("club"),
                                    QStringLiteral("/C=NL/O=TESTBOND\\/12345/OU=6F1C2B7A/CN=Zwemclub De Golf")) &&
             TestCertificates::copy(certs->certificateFile(QStringLiteral("club")),
                                    QDir(store.path()).filePath(QStringLiteral("club.pem"))) &&
             TestCertificates::copy(certs->keyFile(QStringLiteral("club")),
                                    QDir(store.path()).filePath(QStringLiteral("club.key")));
        qputenv("QUORIX_CERT_STORE", QFile::encodeName(store.path()));
    }
    QTemporaryDir work;
    QTemporaryDir store;
    std::unique_ptr<TestCertificates> certs;
    bool ok = false;
};

// Builds a processed answer that carries the request's own id, so it is matched to that request.
// Where functieCode is "VerzoekAanmeldenLid", the answer code becomes "AntwoordAanmeldenLid".
QByteArray answerFor(const KolibriBroker::Request &request, const QString &stamp, const QString &application)
{
    QString code = request.functieCode;
    code.replace(QStringLiteral("Verzoek"), QStringLiteral("Antwoord"));
    return KolibriBroker::message(code, request.verzoekId, stamp, QStringLiteral("Verwerkt"), application);
}

} // namespace

class TestSendReceive : public QObject
{
    Q_OBJECT

private slots:
    // Fails the whole run at once if the certificate store could not be built, since every
    // exchange needs it.
    void initTestCase() { QVERIFY2(certificates.ok, qPrintable(certificates.certs->error)); }

    void aRegistrationGoesOutSignedAndItsAnswerReachesTheMember()
    {
        Exchange f;
        // The "&", "<" and ">" in the name check that the outgoing XML escapes them.
        const qint64 id = f.addMember(QStringLiteral("Jansen & Zn <senior>"));
        QVERIFY(id > 0);
        QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 1);
        KolibriBroker broker;
        broker.answerRequests([](const KolibriBroker::Request &request) {
            // The federation gives the member its number and says nothing of the address.
            return answerFor(request, QStringLiteral("2026-12-14T10:00:00Z"),
                             QStringLiteral("<Lid><OrganisatieLidnummer>B0042</OrganisatieLidnummer>"
                                            "<AchterNaam_M>Jansen &amp; Zn &lt;senior&gt;</AchterNaam_M></Lid>"));
        });
        const ExchangeRunResult result = f.exchange(broker);
        QVERIFY2(result.completedWithoutErrors(), qPrintable(result.report.join(u'\n')));
        QCOMPARE(result.sent, 1);
        QCOMPARE(result.received, 1);
        QCOMPARE(result.processed, 1);

        const QList<KolibriBroker::Request> sent = broker.requestsTo(QStringLiteral("/VerzoekAanmeldenLid"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].signatureValid); // also: the message is well-formed with "&" and "<" in a name
        // Content type and user agent are compared byte for byte with these fixed values.
        QCOMPARE(sent[0].contentType, QByteArray("text/text"));
        QCOMPARE(sent[0].userAgent, QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QVERIFY(sent[0].verzoekId.startsWith(QStringLiteral("testbond/12345_")));
        QVERIFY(sent[0].body.contains("<DatumTijdStempel>"));
        // The timestamp must be UTC with seconds and a trailing "Z", e.g. 2026-12-14T10:00:00Z.
        QVERIFY(QRegularExpression(QStringLiteral("<DatumTijdStempel>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ<"))
                    .match(QString::fromLatin1(sent[0].body))
                    .hasMatch());
        QVERIFY(sent[0].body.contains("<AchterNaam_M>Jansen &amp; Zn &lt;senior&gt;</AchterNaam_M>"));
        // The first mailbox request returns the answer and the second finds the mailbox empty,
        // which ends receiving.
        QCOMPARE(broker.requestsTo(QStringLiteral("/OpvragenPostbus")).size(), 2); // the answer, then empty

        // The request is delivered, with what was signed.
        QCOMPARE(f.value("SELECT \"VERZSTATUS\" FROM \"TEVERZENDEN\"").toInt(), 200);
        QVERIFY(f.value("SELECT \"Certificaat\" FROM \"TEVERZENDEN\"").toString().startsWith("-----BEGIN CERTIFICATE"));
        // The answer is stored as it came and read into ONTVANGEN, then applied.
        QCOMPARE(f.count(QStringLiteral("KOLIBRI_POSTBUS"), QStringLiteral("VERWERKING = 1")), 1);
        QCOMPARE(f.received(QStringLiteral("VERWSTATUS"), sent[0].verzoekId).toInt(), 2);
        // Applying the answer stores the federation number, and BONDSSTATUS goes from the queued 1
        // to 0.
        QCOMPARE(f.column(id, QStringLiteral("BONDSNUMMER")).toString(), QStringLiteral("B0042"));
        QCOMPARE(f.column(id, QStringLiteral("BONDSSTATUS")).toInt(), 0);
        // Absent elements leave the member alone.
        QCOMPARE(f.column(id, QStringLiteral("STRAAT")).toString(), QStringLiteral("Dorpsstraat"));
        QCOMPARE(f.column(id, QStringLiteral("PLAATS")).toString(), QStringLiteral("Ergens"));
        // Applying an answer queues nothing new for the federation.
        QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 1);
        // The logs are the owner's only.
        const QFileInfo log(QDir(f.logs.path()).filePath(QStringLiteral("Sendlog.txt")));
        QVERIFY(log.exists());
        // No group or other read or write bit may be set on the log file.
        QCOMPARE(log.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void aTransportFailureMidwayLosesNothingAndSendsNothingTwice()
    {
        Exchange f;
        const qint64 first = f.addMember(QStringLiteral("Eerste"));
        const qint64 second = f.addMember(QStringLiteral("Tweede"));
        const qint64 third = f.addMember(QStringLiteral("Derde"));
        QVERIFY(first > 0 && second > 0 && third > 0);
        KolibriBroker broker;
        // The counter advances only for answered requests: first gets N1, third N2, and the resent
        // second N3, as checked further down. This also shows that a dropped request does not use
        // up a number.
        int stamp = 0;
        broker.answerRequests([&stamp](const KolibriBroker::Request &request) {
            const int n = ++stamp;
            return answerFor(request, QStringLiteral("2026-12-14T10:00:%1Z").arg(n, 2, 10, QLatin1Char('0')),
                             QStringLiteral("<Lid><OrganisatieLidnummer>N%1</OrganisatieLidnummer></Lid>").arg(n));
        });
        // Of three sends, two get answers and the dropped one is counted as rejected; its row
        // keeps VERZSTATUS 0 and its member keeps status 1, so it is sent again later.
        broker.dropRequest(2); // the second request never gets its answer
        ExchangeRunResult result = f.exchange(broker);
        QVERIFY(!result.completedWithoutErrors());
        QCOMPARE(result.sent, 2);
        QCOMPARE(result.sendRejected, 1);
        QCOMPARE(f.value("SELECT \"VERZSTATUS\" FROM \"TEVERZENDEN\" WHERE \"RECORD_ID\" = ?", {second}).toInt(), 0);
        QCOMPARE(f.column(second, QStringLiteral("BONDSSTATUS")).toInt(), 1); // still to be sent
        QCOMPARE(f.column(first, QStringLiteral("BONDSNUMMER")).toString(), QStringLiteral("N1"));

        // Now the mailbox breaks off after one message: that one is kept and applied.
        broker.deliver(KolibriBroker::message(QStringLiteral("WijzigenLidBond"), QStringLiteral("BOND_1"),
                                              QStringLiteral("2026-12-14T11:00:00Z"), QStringLiteral("Verwerkt"),
                                              QStringLiteral("<Lid><OrganisatieLidnummer>N1</OrganisatieLidnummer>"
                                                             "<Woonplaats>Elders</Woonplaats></Lid>")));
        broker.deliver(KolibriBroker::message(QStringLiteral("WijzigenLidBond"), QStringLiteral("BOND_2"),
                                              QStringLiteral("2026-12-14T11:00:01Z"), QStringLiteral("Verwerkt"),
                                              QStringLiteral("<Lid><OrganisatieLidnummer>N2</OrganisatieLidnummer>"
                                                             "<Woonplaats>Ginder</Woonplaats></Lid>")));
        const int before = int(broker.requests().size());
        // Request 1 is the second row's send; 2 the first mailbox request; 3 the second.
        broker.dropRequest(3);
        result = f.exchange(broker);
        // The resend of the second row, the first mailbox poll that gets BOND_1, and the dropped
        // second poll give three requests.
        QCOMPARE(broker.requests().size(), before + 3);
        QCOMPARE(f.column(first, QStringLiteral("PLAATS")).toString(), QStringLiteral("Elders"));
        // BOND_1 was applied at once (Elders), but the break-off leaves the rest at the broker for
        // the next run.
        QCOMPARE(broker.waiting(), 2); // BOND_2 and the answer to the second request stay at the broker

        result = f.exchange(broker);
        QVERIFY2(result.completedWithoutErrors(), qPrintable(result.report.join(u'\n')));
        // BOND_2 names N2, the number the third member got in the first run, so its Woonplaats
        // lands on the third member.
        QCOMPARE(f.column(third, QStringLiteral("PLAATS")).toString(), QStringLiteral("Ginder"));
        QCOMPARE(f.column(second, QStringLiteral("BONDSNUMMER")).toString(), QStringLiteral("N3"));

        // Every request was delivered exactly once, and kept its id when it went again.
        const QList<KolibriBroker::Request> sent = broker.requestsTo(QStringLiteral("/VerzoekAanmeldenLid"));
        QCOMPARE(sent.size(), 4);
        // sent[1] is the dropped attempt and sent[3] its resend; they must carry the same request
        // id.
        QCOMPARE(sent[1].verzoekId, sent[3].verzoekId);
        QCOMPARE(f.count(QStringLiteral("TEVERZENDEN"), QStringLiteral("\"VERZSTATUS\" = 200")), 3);
        // Five stored messages: the answers N1 and N2 from the first run, BOND_1 from the second,
        // and BOND_2 and the N3 answer from the third.
        QCOMPARE(f.count(QStringLiteral("ONTVANGEN")), 5);
        QCOMPARE(f.count(QStringLiteral("ONTVANGEN"), QStringLiteral("\"VERWSTATUS\" = 0")), 0);
    }

    void aMessageDeliveredTwiceIsKeptApartAndAppliedOnce()
    {
        Exchange f;
        const qint64 id = f.addMember(QStringLiteral("Dubbel"));
        // Gives the member number D1 and clears the queue, so the run only receives. The message
        // says "d1", so the number is expected to match regardless of case.
        QVERIFY(f.run("UPDATE LEDEN SET BONDSNUMMER = 'D1', BONDSSTATUS = 0 WHERE RECORD_ID = ?", {id}));
        QVERIFY(f.run("DELETE FROM \"TEVERZENDEN\""));
        const QByteArray change = KolibriBroker::message(
            QStringLiteral("WijzigenLidBond"), QStringLiteral("BOND_9"), QStringLiteral("2026-12-14T12:00:00Z"),
            QStringLiteral("Verwerkt"), QStringLiteral("<Lid><OrganisatieLidnummer>d1</OrganisatieLidnummer></Lid>"));
        KolibriBroker broker;
        broker.deliver(change);
        broker.deliver(change);
        const ExchangeRunResult result = f.exchange(broker);
        QVERIFY2(result.completedWithoutErrors(), qPrintable(result.report.join(u'\n')));
        QCOMPARE(result.received, 1);
        // Both copies are kept in KOLIBRI_POSTBUS, but only one reaches ONTVANGEN; the copy
        // counted as a duplicate is the one with VERWERKING 2.
        QCOMPARE(result.duplicates, 1);
        QCOMPARE(f.count(QStringLiteral("KOLIBRI_POSTBUS")), 2);
        QCOMPARE(f.count(QStringLiteral("KOLIBRI_POSTBUS"), QStringLiteral("VERWERKING = 2")), 1);
        QCOMPARE(f.count(QStringLiteral("ONTVANGEN")), 1);
    }

    void messagesTheClubCannotAcceptAreMarkedAndEditNobody_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("verzoekId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("memberStatus");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("field");
        // Rows: an answer whose request id matches no request, a registration that the federation
        // started, a change while the member's status is the row's value 2, and an unknown
        // federation number. Each must be rejected with this reason and field.
        QTest::newRow("answer to no request") << "AntwoordWijzigenLid"
                                              << "testbond/12345_999"
                                              << "M1" << 0 << "Lid bij dit antwoord niet gevonden"
                                              << "VerzoekID=testbond/12345_999";
        QTest::newRow("registration by the federation")
            << "AanmeldenLidBond"
            << "BOND_1"
            << "M1" << 0 << "Aanmelding nieuw lid vanuit Bond niet toegestaan"
            << "";
        QTest::newRow("change while sent")
            << "WijzigenLidBond"
            << "BOND_2"
            << "M1" << 2 << "Bondsstatus lid moet \"Verwerkt\" of \"Afgekeurd Bond\" zijn"
            << "Bondsstatus=\"Verzonden\"";
        QTest::newRow("unknown number") << "AfmeldenLidBond"
                                        << "BOND_3"
                                        << "X9" << 0 << "Bondslidnummer niet gevonden"
                                        << "Bondslidnummer=X9";
    }
    void messagesTheClubCannotAcceptAreMarkedAndEditNobody()
    {
        QFETCH(QString, code);
        QFETCH(QString, verzoekId);
        QFETCH(QString, number);
        QFETCH(int, memberStatus);
        QFETCH(QString, reason);
        QFETCH(QString, field);
        Exchange f;
        const qint64 id = f.addMember(QStringLiteral("Vast"));
        // Gives the queued registration the VERZSTATUS 200 that a delivered row has in the first
        // test.
        QVERIFY(f.run("UPDATE LEDEN SET BONDSNUMMER = 'M1', BONDSSTATUS = ? WHERE RECORD_ID = ?", {memberStatus, id}));
        QVERIFY(f.run("UPDATE \"TEVERZENDEN\" SET \"VERZSTATUS\" = 200"));
        KolibriBroker broker;
        broker.deliver(KolibriBroker::message(code, verzoekId, QStringLiteral("2026-12-14T12:00:00Z"),
                                              QStringLiteral("Verwerkt"),
                                              QStringLiteral("<Lid><OrganisatieLidnummer>%1</OrganisatieLidnummer>"
                                                             "<Woonplaats>Nergens</Woonplaats></Lid>")
                                                  .arg(number)));
        f.exchange(broker);
        QCOMPARE(f.received(QStringLiteral("Status"), verzoekId).toString(), QStringLiteral("Afgekeurd door Quorix"));
        QCOMPARE(f.received(QStringLiteral("FoutDetailInformatie"), verzoekId).toString(), reason);
        QCOMPARE(f.received(QStringLiteral("FoutVeld"), verzoekId).toString(), field);
        QCOMPARE(f.received(QStringLiteral("VERWSTATUS"), verzoekId).toInt(), 2);
        // Woonplaats "Nergens" in the message must not reach the member, and no member may be
        // added.
        QCOMPARE(f.column(id, QStringLiteral("PLAATS")).toString(), QStringLiteral("Ergens"));
        QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
    }

    void aRefusalSetsTheMembersStatus()
    {
        Exchange f;
        const qint64 id = f.addMember(QStringLiteral("Afgewezen"));
        KolibriBroker broker;
        broker.answerRequests([](const KolibriBroker::Request &request) {
            // The status " afgekeurd " has spaces and is lower case, yet it is still expected to
            // count as a refusal. The member gets BONDSSTATUS 4 and BONDSLID 0.
            return KolibriBroker::message(QStringLiteral("AntwoordAanmeldenLid"), request.verzoekId,
                                          QStringLiteral("2026-12-14T10:00:00Z"), QStringLiteral(" afgekeurd "),
                                          QString(), QString(), QStringLiteral("<FoutCode>E12</FoutCode>"));
        });
        f.exchange(broker);
        QCOMPARE(f.column(id, QStringLiteral("BONDSSTATUS")).toInt(), 4);
        QCOMPARE(f.column(id, QStringLiteral("BONDSLID")).toInt(), 0);
        QCOMPARE(f.count(QStringLiteral("ONTVANGEN"), QStringLiteral("\"VERWSTATUS\" = 1")), 1);
    }

    void theMemberListFillsAnEmptyRegister()
    {
        Exchange f;
        KolibriBroker broker;
        // The second XML argument carries federation fields for the members; its Sportklasse B is
        // expected in BNDLEDEN for L001.
        broker.deliver(KolibriBroker::message(
            QStringLiteral("AntwoordLedenlijst"), QStringLiteral("L1"), QStringLiteral("2026-12-14T09:00:00Z"),
            QStringLiteral("Verwerkt"),
            QStringLiteral("<Lid><OrganisatieLidnummer>L001</OrganisatieLidnummer><Voorletters>P.</Voorletters>"
                           "<AchterNaam_M>Pietersen</AchterNaam_M><Land>BE</Land>"
                           "<GirorekeningNummer>1234</GirorekeningNummer></Lid>"
                           "<Lid><OrganisatieLidnummer>L002</OrganisatieLidnummer>"
                           "<AchterNaam_M>Klaassen</AchterNaam_M></Lid>"),
            QStringLiteral("<Lid><Sportklasse>B</Sportklasse></Lid>")));
        const ExchangeRunResult result = f.exchange(broker, true);
        QCOMPARE(broker.requestsTo(QStringLiteral("/VerzoekLedenlijst")).size(), 1);
        QCOMPARE(result.membersAdded, 2);
        // Country code BE becomes "BELGIË". Giro number 1234 becomes "P000001234", that is "P" and
        // the number padded to nine digits.
        QCOMPARE(f.value("SELECT LAND FROM LEDEN WHERE BONDSNUMMER = 'L001'").toString(), QStringLiteral("BELGIË"));
        QCOMPARE(f.value("SELECT BGNUMMER FROM LEDEN WHERE BONDSNUMMER = 'L001'").toString(),
                 QStringLiteral("P000001234"));
        QCOMPARE(f.value("SELECT B.\"Sportklasse\" FROM BNDLEDEN B JOIN LEDEN L ON L.RECORD_ID = B.RECORD_ID "
                         "WHERE L.BONDSNUMMER = 'L001'")
                     .toString(),
                 QStringLiteral("B"));
        // Members added from the list queue nothing for the federation.
        QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 0);
    }

    void theWindowRunsTheExchangeAndItsReportIsSaved()
    {
        Exchange f;
        QVERIFY(f.addMember(QStringLiteral("Venster")) > 0);
        KolibriBroker broker;
        broker.answerRequests([](const KolibriBroker::Request &request) {
            return answerFor(request, QStringLiteral("2026-12-14T10:00:00Z"),
                             QStringLiteral("<Lid><OrganisatieLidnummer>V1</OrganisatieLidnummer></Lid>"));
        });
        ExchangeRunOptions options = ExchangeRunOptionsFromIni(false);
        options.broker.broker = broker.host();
        TfrmVerzOntv window(f.connection(), f.data, options);
        // The run's report is read through lastResult() and shown in TfrmRapportage further down.
        window.setShowReport(false);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Kolibri - verzenden en ontvangen"));
        // Before starting, the XML-file button is hidden and Cancel is disabled.
        QVERIFY(!window.findChild<QPushButton *>("btnXmlBestand")->isVisible());
        QVERIFY(!window.findChild<QPushButton *>("btnAnnuleren")->isEnabled());
        window.findChild<QPushButton *>("btnStarten")->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // Both labels end in a space and use these exact words.
        QCOMPARE(window.findChild<QLabel *>("lblVerzend")->text(),
                 QStringLiteral("1 berichten verzonden; 0 berichten rejected "));
        QCOMPARE(window.findChild<QLabel *>("lblVerwerk")->text(),
                 QStringLiteral("1 berichten verwerkt; 0 berichten rejected "));
        const QStringList report = window.lastResult().report;
        QVERIFY(report.first().startsWith(QStringLiteral("Verzend en Ontvangstrapportage Kolibri, d.d. ")));
        QVERIFY(report.contains(QStringLiteral("* Verzenden *")));

        TfrmRapportage shown(report);
        QCOMPARE(shown.windowTitle(), QStringLiteral("Verzend en ontvangsrapportage"));
        QTemporaryDir folder;
        QString error;
        const QString text = QDir(folder.path()).filePath(QStringLiteral("rapport.TXT"));
        QVERIFY2(shown.saveTo(text, &error), qPrintable(error));
        QFile saved(text);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The text file holds one report line per CRLF-terminated line, including the last.
        QCOMPARE(QString::fromUtf8(saved.readAll()), report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("rapport.pdf"));
        QVERIFY2(shown.saveTo(pdf, &error), qPrintable(error));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // The ".pdf" extension makes saveTo write a PDF, recognised by its "%PDF" header.
        QVERIFY(printed.read(4) == "%PDF");
    }

    void theCommandLineRunsOneExchange()
    {
        Exchange f;
        const qint64 id = f.addMember(QStringLiteral("Cron"));
        QVERIFY(id > 0);
        KolibriBroker broker;
        broker.answerRequests([](const KolibriBroker::Request &request) {
            return answerFor(request, QStringLiteral("2026-12-14T10:00:00Z"),
                             QStringLiteral("<Lid><OrganisatieLidnummer>C1</OrganisatieLidnummer></Lid>"));
        });
        QTemporaryDir folder;
        const QString ini = QDir(folder.path()).filePath(QStringLiteral("Quorix.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A minimal Latin-1 ini with CRLF line ends, holding the federation settings, the local
        // broker and the database path.
        file.write(QStringLiteral("[Vereniging]\r\nBondsLid=1\r\n[Bond]\r\nBondsNaam=testbond\r\nBondsNummer=12345\r\n"
                                  "Kolibri=1\r\n[Kolibri]\r\nIPAdresBroker=%1\r\nGUIDZender={6F1C}\r\n"
                                  "[Database]\r\nDatabase=%2\r\n")
                       .arg(broker.host(), f.db.path())
                       .toLatin1());
        file.close();
        // The database is closed while the command line runs and reopened before it is checked.
        f.db.close();
        const CliRun run = RunQuorixCli(ini, {"federation", "exchange"});
        QVERIFY(f.db.reopen());
        QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
        QVERIFY(run.output.contains(QStringLiteral("1 berichten verzonden; 0 berichten rejected")));
        QVERIFY(run.output.contains(QStringLiteral("Het verzenden en ontvangen is afgerond.")));
        QCOMPARE(f.column(id, QStringLiteral("BONDSNUMMER")).toString(), QStringLiteral("C1"));

        // A broker that cannot be reached: the exit status says so.
        broker.dropRequest(1);
        f.addMember(QStringLiteral("Later"));
        f.db.close();
        const CliRun failed = RunQuorixCli(ini, {"federation", "exchange"});
        QVERIFY(f.db.reopen());
        QCOMPARE(failed.exitCode, 1);
    }

private:
    // Built with the test object, before initTestCase, so the certificate store is set for every
    // test.
    Certificates certificates;
};

QTEST_MAIN(TestSendReceive)
#include "tst_sendreceive.moc"
