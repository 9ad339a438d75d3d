/*
 * QtTest cases for the SEPA parts that touch the database: mandates made and kept for members,
 * member saves that normalise or refuse an IBAN and BIC, the club's stored SEPA settings, the
 * iban-import CLI command, and a pain.008 file built from a generated demo club. Each test builds
 * its own MemberFixture, so no rows pass between tests. init fixes today's date before each test
 * and cleanup passes a null date afterwards. The CLI case closes the fixture's database while the
 * command runs and reopens it to read the results.
 */
#include "../members/MemberFixture.h"
#include "CliRunner.h"
#include "SepaSchemas.h"

#include "core/QrxSysteemVar.h"
#include "members/DemoClub.h"
#include "sepa/Iban.h"
#include "sepa/Mandates.h"
#include "sepa/SepaFiles.h"
#include "sepa/SepaSettings.h"
#include "shared/DateRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Electronic form of a valid Dutch IBAN that several tests store and then expect back.
const QString validIban = QStringLiteral("NL91ABNA0417164300");

// A filled-in member row with payment method K, which the two save tests load into the dataset
// before setting IBAN and BIC.
QVariantHash completeMember(const QString &number, const QDate &joined)
{
    return {{"LIDNR", number},       {"NAAM", "Jansen"},   {"STRAAT", "Dorpsstraat"}, {"HUISNUMMER", 1},
            {"POSTCODE", "1234 AB"}, {"PLAATS", "Ergens"}, {"LID_SINDS", joined},     {"BETAALWIJZE", "K"}};
}

// A QVERIFY failure here returns only from this helper, so the caller goes on and fails on the
// missing or empty file later.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSepaDatabase : public QObject
{
    Q_OBJECT

private slots:
    // A fixed today keeps date-dependent rules the same on every run.
    void init() { SetToday(QDate(2026, 12, 1)); }
    void cleanup() { SetToday(QDate()); }
    void aNewMemberGetsAMandateSignedOnTheJoinDate();
    void aMandateReferenceIsUniqueAndStaysWhenTheNumberChanges();
    void aChangedIbanMakesTheNextCollectionAFirstOneAgain();
    void markingRecurringInTheCallersTransactionLetsItCommit();
    void theMemberSaveStoresTheIbanAndBicInElectronicForm();
    void theMemberSaveRefusesAWrongIbanWithTheReason();
    void anOtherMandateReferenceMustBeFree();
    void theClubsSepaDataIsCheckedAndStored();
    void ibanImportFillsMembersAndAccountHoldersAndReportsTheRest();
    void theDemoClubCanBeCollectedInAValidFile();
};

// A new member's mandate takes LID plus the member number as its reference and the join date as
// its signing date, and starts as a first collection.
void TestSepaDatabase::aNewMemberGetsAMandateSignedOnTheJoinDate()
{
    MemberFixture club;
    const qint64 id = club.add({{"LIDNR", "12"}, {"LID_SINDS", QDate(2019, 3, 1)}});
    QVERIFY(id > 0);
    const std::optional<Mandate> mandate = ReadMandate(club.connection(), id);
    QVERIFY(mandate);
    QCOMPARE(mandate->reference, QStringLiteral("LID12"));
    QCOMPARE(mandate->signedOn, QDate(2019, 3, 1));
    QCOMPARE(mandate->sequence, SequenceType::First);
}

// The first member is made historic (HISTORIE -1), so the number 7 is free again, but the
// reference LID7 stays with that member's mandate. The second member gets LID7-2, and a later
// change of member number leaves the reference alone.
void TestSepaDatabase::aMandateReferenceIsUniqueAndStaysWhenTheNumberChanges()
{
    MemberFixture club;
    const qint64 first = club.add({{"LIDNR", "7"}});
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET HISTORIE = -1 WHERE RECORD_ID = ?"), {first}));
    // A later member gets the number back; the old mandate keeps its reference.
    const qint64 second = club.add({{"LIDNR", "7"}});
    QVERIFY(second > 0);
    QCOMPARE(ReadMandate(club.connection(), first)->reference, QStringLiteral("LID7"));
    QCOMPARE(ReadMandate(club.connection(), second)->reference, QStringLiteral("LID7-2"));
    QVERIFY(club.change(second, {{"LIDNR", "70"}}));
    QCOMPARE(ReadMandate(club.connection(), second)->reference, QStringLiteral("LID7-2"));
    QCOMPARE(club.count("MANDAAT"), 2);
}

// Only a change of IBAN puts the sequence back to First. A change of address leaves Recurring in
// place.
void TestSepaDatabase::aChangedIbanMakesTheNextCollectionAFirstOneAgain()
{
    MemberFixture club;
    const qint64 id = club.add({{"LIDNR", "3"}, {"IBAN", validIban}});
    QString error;
    QVERIFY2(MarkMandatesRecurring(club.connection(), {id}, &error), qPrintable(error));
    QCOMPARE(ReadMandate(club.connection(), id)->sequence, SequenceType::Recurring);
    // Other changes leave the sequence alone, also when the IBAN is NULL in the row.
    QVERIFY(club.change(id, {{"STRAAT", "Kerkpad"}}));
    QCOMPARE(ReadMandate(club.connection(), id)->sequence, SequenceType::Recurring);
    QVERIFY(club.change(id, {{"IBAN", "NL20INGB0001234567"}}));
    QCOMPARE(ReadMandate(club.connection(), id)->sequence, SequenceType::First);
    QCOMPARE(club.column(id, "IBAN").toString(), QStringLiteral("NL20INGB0001234567"));
}

// MarkMandatesRecurring runs inside the caller's open transaction, and the caller's commit must
// then succeed with the change kept.
void TestSepaDatabase::markingRecurringInTheCallersTransactionLetsItCommit()
{
    MemberFixture club;
    const qint64 id = club.add({{"LIDNR", "4"}, {"IBAN", validIban}});
    Transaction transaction(club.connection());
    QVERIFY(transaction.ownsTransaction());
    QString error;
    QVERIFY2(MarkMandatesRecurring(club.connection(), {id}, &error), qPrintable(error));
    QVERIFY(transaction.commit());
    QCOMPARE(ReadMandate(club.connection(), id)->sequence, SequenceType::Recurring);
}

// Goes through the member dataset's save path rather than SQL, so the IBAN and BIC are cleaned
// before they are stored.
void TestSepaDatabase::theMemberSaveStoresTheIbanAndBicInElectronicForm()
{
    MemberFixture club;
    ScriptedPrompter &prompter = club.prompter;
    QVERIFY(club.openMembers());
    ClientDataset &members = club.data.MutatieLeden;
    members.insert();
    for (auto [field, value] : completeMember(QStringLiteral("21"), QDate(2020, 1, 1)).asKeyValueRange())
        members.setValue(field, value);
    members.setValue("IBAN", "nl91 abna 0417 1643 00");
    members.setValue("BIC", "abnanl2a");
    const MemberChangeResult result = club.data.SaveMemberChange(members);
    QVERIFY2(result.outcome == MemberChangeResult::Outcome::Saved, qPrintable(prompter.texts().join('\n')));
    const qint64 id = members.value("RECORD_ID").toLongLong();
    QCOMPARE(club.column(id, "IBAN").toString(), validIban);
    QCOMPARE(club.column(id, "BIC").toString(), QStringLiteral("ABNANL2A"));
}

// A refused IBAN keeps the row from being inserted, sends focus back to the IBAN field and shows
// the check's reason through the prompter.
void TestSepaDatabase::theMemberSaveRefusesAWrongIbanWithTheReason()
{
    MemberFixture club;
    ScriptedPrompter &prompter = club.prompter;
    QVERIFY(club.openMembers());
    ClientDataset &members = club.data.MutatieLeden;
    members.insert();
    for (auto [field, value] : completeMember(QStringLiteral("22"), QDate(2020, 1, 1)).asKeyValueRange())
        members.setValue(field, value);
    members.setValue("IBAN", "NL91 ABNA 0417 1643 01");
    const MemberChangeResult result = club.data.SaveMemberChange(members);
    QVERIFY(result.outcome != MemberChangeResult::Outcome::Saved);
    QCOMPARE(result.focusField, QStringLiteral("IBAN"));
    QVERIFY2(prompter.lastText().contains(QStringLiteral("controlecijfers kloppen niet")),
             qPrintable(prompter.lastText()));
    QCOMPARE(club.count("LEDEN"), 0);
}

// SetMandate replaces the generated reference and date. A reference held by another member, or one
// with a space, is refused, and the second member keeps LID2.
void TestSepaDatabase::anOtherMandateReferenceMustBeFree()
{
    MemberFixture club;
    const qint64 first = club.add({{"LIDNR", "1"}});
    const qint64 second = club.add({{"LIDNR", "2"}});
    QString error;
    QVERIFY2(SetMandate(club.connection(), first, QStringLiteral("PAPIER-2001-17"), QDate(2001, 5, 4), &error),
             qPrintable(error));
    QCOMPARE(ReadMandate(club.connection(), first)->reference, QStringLiteral("PAPIER-2001-17"));
    QCOMPARE(ReadMandate(club.connection(), first)->signedOn, QDate(2001, 5, 4));
    QVERIFY(!SetMandate(club.connection(), second, QStringLiteral("PAPIER-2001-17"), QDate(2001, 5, 4), &error));
    QVERIFY2(error.contains(QStringLiteral("hoort al bij een ander lid")), qPrintable(error));
    QVERIFY(!SetMandate(club.connection(), second, QStringLiteral("MET SPATIE"), QDate(2001, 5, 4), &error));
    QCOMPARE(ReadMandate(club.connection(), second)->reference, QStringLiteral("LID2"));
}

// Settings are stored in electronic form. A refused write reports the check's reason and leaves
// the stored creditor identifier unchanged.
void TestSepaDatabase::theClubsSepaDataIsCheckedAndStored()
{
    MemberFixture club;
    SepaClubSettings settings;
    settings.collectionIban = QStringLiteral("nl91 abna 0417 1643 00");
    settings.collectionBic = QStringLiteral("abnanl2a");
    settings.creditorId = QStringLiteral("NL79 ZZZ 9999 9999 0000");
    QString error;
    QVERIFY2(WriteSepaClubSettings(settings, &error), qPrintable(error));
    const SepaClubSettings read = ReadSepaClubSettings();
    QCOMPARE(read.collectionIban, validIban);
    QCOMPARE(read.collectionBic, QStringLiteral("ABNANL2A"));
    QCOMPARE(read.creditorId, QStringLiteral("NL79ZZZ999999990000"));
    settings.creditorId = QStringLiteral("NL78ZZZ999999990000");
    QVERIFY(!WriteSepaClubSettings(settings, &error));
    QVERIFY(error.contains(QStringLiteral("controlecijfers")));
    QCOMPARE(ReadSepaClubSettings().creditorId, QStringLiteral("NL79ZZZ999999990000"));
}

void TestSepaDatabase::ibanImportFillsMembersAndAccountHoldersAndReportsTheRest()
{
    MemberFixture club;
    // Two members share one bank account, written with and without its leading zero, and the list
    // row 417164300 must match both.
    const qint64 bank = club.add({{"LIDNR", "1"}, {"BGNUMMER", "0417164300"}});
    const qint64 sameBank = club.add({{"LIDNR", "2"}, {"BGNUMMER", "417164300"}});
    const qint64 giro = club.add({{"LIDNR", "3"}, {"BGNUMMER", "P1234567"}});
    // This member already has an IBAN, so a different IBAN in the list is reported and not stored.
    const qint64 typed = club.add({{"LIDNR", "4"}, {"BGNUMMER", "0123456789"}, {"IBAN", "NL44RABO0123456789"}});
    const qint64 missing = club.add({{"LIDNR", "5"}, {"NAAM", "Zonder"}, {"BGNUMMER", "0111111110"}});
    QVERIFY(bank && sameBank && giro && typed && missing);
    QVERIFY(
        club.run(QStringLiteral("INSERT INTO TENAAM (BGNUMMER, NAAM, PLAATS) VALUES ('0417164300', 'Ouders', 'X')")));
    // Marked recurring before the import, so the new IBAN must turn the mandate back to a first
    // collection.
    QVERIFY(MarkMandatesRecurring(club.connection(), {bank}, nullptr));
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("omzet.csv"));
    writeFile(list, "Rekeningnummer;IBAN;BIC\n"
                    "417164300;NL91 ABNA 0417 1643 00;ABNANL2A\n"
                    "0123456789;NL02ABNA0123456789\n"
                    "999999999;NL91ABNA0417164301\n"
                    "55555;NL28INGB0000000001\n"
                    "0987654321\n");
    club.db.close();
    const QString ini = folder.filePath(QStringLiteral("Quorix.ini"));
    // An ini that points the CLI at the fixture's database file.
    writeFile(ini, "[Database]\nDatabase=" + club.db.path().toUtf8() + "\n");
    // The dry run must report the same matches as the real run that follows.
    CliRun run = RunQuorixCli(ini, {"iban-import", list, "--dry-run"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(QStringLiteral("Leden met een IBAN uit de lijst: 2")), qPrintable(run.output));
    run = RunQuorixCli(ini, {"iban-import", list});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(club.db.reopen());
    const QString output = run.output;
    QVERIFY2(output.contains(QStringLiteral("Regels met een IBAN: 3")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("Leden met een IBAN uit de lijst: 2")));
    QVERIFY(output.contains(QStringLiteral("Tenaamstellingen met een IBAN: 1")));
    // The giro member is not in the list; its IBAN is derived from P1234567, and INGBNL2A is
    // stored as its BIC.
    QVERIFY(output.contains(QStringLiteral("Leden met een IBAN uit hun gironummer: 1")));
    QVERIFY2(output.contains(QStringLiteral("regel 4: 999999999;NL91ABNA0417164301: Het IBAN")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("regel 6: 0987654321: verwacht rekeningnummer;IBAN[;BIC]")));
    QVERIFY(output.contains(QStringLiteral("regel 5: P000055555 NL28 INGB 0000 0000 01: geen lid")));
    QVERIFY(
        output.contains(QStringLiteral("heeft al IBAN NL44 RABO 0123 4567 89; de lijst geeft NL02 ABNA 0123 4567 89")));
    // The member whose account is in no list and is no giro number is named in the output and
    // keeps no IBAN.
    QVERIFY(output.contains(QStringLiteral("5 Zonder (0111111110)")));
    QCOMPARE(club.column(bank, "IBAN").toString(), validIban);
    QCOMPARE(club.column(bank, "BIC").toString(), QStringLiteral("ABNANL2A"));
    QCOMPARE(club.column(sameBank, "IBAN").toString(), validIban);
    QCOMPARE(club.column(giro, "IBAN").toString(), QStringLiteral("NL20INGB0001234567"));
    QCOMPARE(club.column(giro, "BIC").toString(), QStringLiteral("INGBNL2A"));
    QCOMPARE(club.column(typed, "IBAN").toString(), QStringLiteral("NL44RABO0123456789"));
    QVERIFY(club.column(missing, "IBAN").toString().isEmpty());
    QCOMPARE(club.value(QStringLiteral("SELECT IBAN FROM TENAAM WHERE BGNUMMER = '0417164300'")).toString(), validIban);
    // A new account: the next collection is a first one.
    QCOMPARE(ReadMandate(club.connection(), bank)->sequence, SequenceType::First);
}

void TestSepaDatabase::theDemoClubCanBeCollectedInAValidFile()
{
    MemberFixture club;
    DemoClubOptions options;
    options.members = 150;
    // A fixed seed for the generated club.
    options.seed = 23;
    QString error;
    QVERIFY2(FillDemoClub(club.connection(), options, nullptr, &error), qPrintable(error));
    // Every account has its IBAN, every member a mandate signed on the join date.
    QCOMPARE(club.count("LEDEN", "TRIM(BGNUMMER) <> '' AND (IBAN IS NULL OR BIC IS NULL)"), 0);
    // IS NOT DISTINCT FROM also counts a mandate as matching when both dates are NULL.
    QCOMPARE(club.count("LEDEN L", "NOT EXISTS (SELECT 1 FROM MANDAAT M WHERE M.RECORD_ID = L.RECORD_ID AND "
                                   "M.ONDERTEKEND IS NOT DISTINCT FROM L.LID_SINDS)"),
             0);
    const SepaClubSettings settings = ReadSepaClubSettings();
    QCOMPARE(settings.creditorId, QStringLiteral("NL79ZZZ999999990000"));
    QSqlQuery query = club.connection().query();
    QVERIFY(query.exec(QStringLiteral("SELECT L.RECORD_ID, L.LIDNR, L.NAAM, L.IBAN, L.BIC, M.KENMERK, M.ONDERTEKEND "
                                      "FROM LEDEN L JOIN MANDAAT M ON M.RECORD_ID = L.RECORD_ID "
                                      "WHERE L.HISTORIE = 0 ORDER BY L.RECORD_ID")));
    QList<SepaCollectionItem> items;
    while (query.next()) {
        SepaCollectionItem item;
        item.recordId = query.value(0).toLongLong();
        item.memberNumber = query.value(1).toString().trimmed();
        item.name = query.value(2).toString();
        item.iban = query.value(3).toString();
        item.bic = query.value(4).toString();
        item.mandateReference = query.value(5).toString();
        item.mandateSigned = query.value(6).toDate();
        // Amounts from 1000 to 1996 cents, varied by record id, so the transactions do not all
        // share one amount.
        item.amount = Money::fromCents(1000 + item.recordId % 997);
        // Invoice numbers are 2027 followed by a six-digit counter from 000001.
        item.invoiceNumber = QStringLiteral("2027%1").arg(items.size() + 1, 6, 10, QLatin1Char('0'));
        item.remittance = QStringLiteral("Contributie 2027");
        // Items at index 0, 3, 6 and so on are First and the rest Recurring, so the file holds
        // both sequence types.
        item.sequence = items.size() % 3 ? SequenceType::Recurring : SequenceType::First;
        items.append(item);
    }
    QVERIFY(CheckIban(items.first().iban).ok || items.first().iban.isEmpty());
    SepaCollectionOptions collection;
    collection.creditor = {QStringLiteral("Sportvereniging De Oefenclub"), settings.collectionIban,
                           settings.collectionBic};
    collection.creditorId = settings.creditorId;
    collection.collectionDate = QDate(2027, 1, 10);
    const SepaFileResult result = WritePain008(items, collection);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(result.xml, QStringLiteral("pain.008.001.02.xsd")), QString());
    // Members without an account are left out, each with the reason.
    QCOMPARE(result.count + result.skipped.size(), items.size());
    QVERIFY(result.count > items.size() / 2);
    // The only reasons allowed are a missing IBAN and a mandate without a signing date.
    for (const SepaSkippedItem &skipped : result.skipped)
        QVERIFY2(skipped.reason == QLatin1String("geen IBAN") ||
                     skipped.reason == QLatin1String("machtiging zonder datum van ondertekening"),
                 qPrintable(skipped.reason));
}

QTEST_GUILESS_MAIN(TestSepaDatabase)
#include "tst_sepadatabase.moc"
