/*
 * Tests how SEPA credit-transfer files are made for marked purchase invoices. It covers checking
 * and storing creditor IBANs, the IBAN suggested for a giro number, test runs against production
 * runs, and the upgrade scripts that add the IBAN columns. init() gives each test a new
 * bookkeeping database that holds the club's payment IBAN, and it empties the target folder, so
 * files and rows left by one test don't reach the next. markThreeInvoices() sets up the usual case
 * of three marked invoices, one of which can't be paid. request() builds what
 * MaakSepaBetaalbestand receives. Production runs are checked for the file number they stamp on
 * invoices and the counter they advance; test runs are checked for stamping nothing.
 */
#include "../bookkeeping/BookkeepingFixture.h"
#include "../sepa/SepaSchemas.h"

#include "bookkeeping/ManualEntry.h"
#include "creditors/Creditors.h"
#include "creditors/PurchaseInvoices.h"
#include "creditors/SepaPayments.h"
#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/DatabaseCreator.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The club's own account, written as the payer IBAN in init() and expected in each file's DbtrAcct
// element.
const QString clubIban = QStringLiteral("NL44RABO0123456789");
// The printer's IBAN in electronic form; markThreeInvoices saves it in lower case with spaces, and
// the stored value is compared against this one.
const QString printerIban = QStringLiteral("NL91ABNA0417164300");
// The hall's IBAN, also used as the new account when the printer changes bank.
const QString hallIban = QStringLiteral("NL02ABNA0123456789");

// Saves a creditor in a fixed place; an empty account or iban leaves that field empty, so a
// creditor can have a giro number only, an IBAN only, or both. A refused save only warns, and the
// caller's later checks then fail. The returned creditor is the object SaveCreditor worked on,
// which can hold normalized values.
Creditor addCreditor(Connection &connection, const QString &name, const QString &account, const QString &iban = {},
                     const QString &bic = {})
{
    Creditor creditor;
    creditor.name = name;
    creditor.place = QStringLiteral("Utrecht");
    creditor.account = account;
    creditor.iban = iban;
    creditor.bic = bic;
    QString error;
    if (!SaveCreditor(connection, creditor, &error))
        qWarning("%s", qPrintable(error));
    return creditor;
}

// Posts a purchase-invoice entry with one row of the whole amount on account 410 against a top
// credit of the same amount, then looks up the FACTUURID by invoice number, so invoice numbers
// must be unique within a test. A failed post only warns.
QString enterInvoice(Connection &connection, const QString &creditor, const QString &number, const char *amount)
{
    ManualEntry entry;
    entry.mode = EntryMode::Inkoopfacturen;
    entry.date = QDate(2026, 1, 15);
    entry.basisAccount = QStringLiteral("140");
    entry.topCredit = Amount(amount);
    entry.creditorName = creditor;
    entry.invoiceNumber = number;
    entry.rows.append({QStringLiteral("410"), QStringLiteral("Huur zaal"), Amount(amount), Money()});
    QString error;
    if (!PostManualEntry(connection, ReadBookkeepingSettings(), entry, &error))
        qWarning("%s", qPrintable(error));
    return QueryValue(connection, "SELECT FACTUURID FROM CREDNOTA WHERE KENMERK = ?", {number}).toString();
}

// Reads one integer from a query, such as a COUNT(*).
int count(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    return QueryValue(connection, sql, values).toInt();
}

// Reads a stored setting through the procedure with category and name in upper case and the value
// trimmed, so tests can compare it with plain strings such as the target path or "8".
QString setting(Connection &connection, const QString &category, const QString &name)
{
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category.toUpper(), name.toUpper()})
        .outputs.value(QStringLiteral("VWAARDE"))
        .toString()
        .trimmed();
}

// The document without the line breaks and indents between its elements.
QString compact(const QByteArray &xml)
{
    return QString::fromUtf8(xml).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
}

// Returns an empty array when the file can't be opened, so a missing file fails the later
// comparison instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot runs between init() and cleanup(), so every test starts from a new database.
class TestSepaPayments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrongIbanIsRefusedWithTheReason_data();
    void wrongIbanIsRefusedWithTheReason();
    void creditorIbanIsStoredAndKeptByItsInvoices();
    void aGiroNumberOffersItsIban();
    void aTestFileValidatesAndListsTheCreditorWithoutIban();
    void aProductionFileStampsThePaidInvoicesOnly();
    void aFailingWriteStampsNothing();
    void anInvoiceInAnEarlierProductionFileIsNotPaidTwice();
    void nothingToPayIsRefusedWithTheList();
    void anUpgradedDatabaseGetsTheColumns();

private:
    // Three creditors with a marked open invoice each: the printer with IBAN
    // and BIC, the hall with an IBAN only, the caterer with a giro number only.
    void markThreeInvoices();
    SepaPaymentRequest request(bool production) const;

    // XDG_DATA_HOME points here for the whole run, so whatever is written under the data home
    // stays in this temporary folder.
    QTemporaryDir data;
    // The folder payment files go to; init() empties it so file listings start empty.
    QTemporaryDir target;
    // Recreated in init() and released in cleanup().
    std::unique_ptr<BookkeepingDatabase> db;
    Connection &connection() { return db->connection(); }
};

void TestSepaPayments::initTestCase()
{
    QVERIFY(data.isValid() && target.isValid());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // Fixing today keeps the execution date in request() and the invoice dates at the same
    // distance from today on every run.
    SetToday(QDate(2026, 2, 1));
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
}

void TestSepaPayments::init()
{
    db = std::make_unique<BookkeepingDatabase>();
    // Without the club's payment IBAN every run is refused for a missing payer IBAN, as
    // nothingToPayIsRefusedWithTheList shows by clearing it.
    SepaClubSettings club;
    club.paymentsIban = clubIban;
    club.paymentsBic = QStringLiteral("RABONL2U");
    QString error;
    QVERIFY2(WriteSepaClubSettings(club, &error), qPrintable(error));
    // Removes folders as well as files, because aFailingWriteStampsNothing creates a folder here
    // and would leave it behind if it failed early.
    const QDir folder(target.path());
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        entry.isDir() ? (void)QDir(entry.filePath()).removeRecursively() : (void)QFile::remove(entry.filePath());
}

void TestSepaPayments::cleanup()
{
    db.reset();
}

void TestSepaPayments::markThreeInvoices()
{
    // The printer's IBAN and BIC are given in lower case with spaces, so saving must normalize
    // them. Payable in the end are the printer's 121.00 and the hall's 242.50, 363.50 together;
    // the caterer's 30.00 is left out for lack of an IBAN.
    addCreditor(connection(), "Drukkerij Jansen", "", "nl91 abna 0417 1643 00", "abnanl2a");
    addCreditor(connection(), "Sporthal De Kuil", "", hallIban);
    addCreditor(connection(), "Catering Smit", "1234567");
    const QStringList ids{enterInvoice(connection(), "Drukkerij Jansen", "F-10", "121.00"),
                          enterInvoice(connection(), "Sporthal De Kuil", "HUUR-2026/01", "242.50"),
                          enterInvoice(connection(), "Catering Smit", "C-77", "30.00")};
    QString error;
    // Runs choose from the marked invoices, so all three are marked.
    QVERIFY2(SetMarks(connection(), ids, true, &error), qPrintable(error));
}

// production decides whether invoices get a file number and the counter advances. messageId stays
// empty here; aFailingWriteStampsNothing sets one, and the file name then follows it.
SepaPaymentRequest TestSepaPayments::request(bool production) const
{
    SepaPaymentRequest request;
    request.description = QStringLiteral("Betalingen januari");
    request.executionDate = QDate(2026, 2, 3);
    request.folder = target.path();
    request.production = production;
    return request;
}

void TestSepaPayments::wrongIbanIsRefusedWithTheReason_data()
{
    // Each row gives an IBAN, optionally followed by a bar and a BIC, plus a piece of the expected
    // error text. The first row differs from printerIban only in its check digits, and the second
    // drops one character, leaving 17.
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("reason");
    QTest::newRow("check digits") << "NL92ABNA0417164300"
                                  << "controlecijfers kloppen niet";
    QTest::newRow("too short") << "NL91ABNA041716430"
                               << "heeft 17 tekens";
    QTest::newRow("no country") << "910417164300"
                                << "landcode";
    QTest::newRow("wrong BIC") << "NL91ABNA0417164300|ABN"
                               << "De BIC ABN is onjuist";
}

void TestSepaPayments::wrongIbanIsRefusedWithTheReason()
{
    QFETCH(QString, iban);
    QFETCH(QString, reason);
    // parts.value(1) is empty when there is no bar, so rows without a BIC save none.
    const QStringList parts = iban.split(u'|');
    Creditor creditor;
    creditor.name = QStringLiteral("Drukkerij Jansen");
    creditor.place = QStringLiteral("Zeist");
    creditor.iban = parts.first();
    creditor.bic = parts.value(1);
    QString error;
    QVERIFY(!SaveCreditor(connection(), creditor, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A refused save must leave no creditor row behind.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDITR"), 0);
}

void TestSepaPayments::creditorIbanIsStoredAndKeptByItsInvoices()
{
    // Neither an old account number nor an IBAN: refused as before.
    Creditor creditor;
    creditor.name = QStringLiteral("Drukkerij Jansen");
    creditor.place = QStringLiteral("zeist");
    QString error;
    QVERIFY(!SaveCreditor(connection(), creditor, &error));
    QCOMPARE(error, StoredMessageText("CredVerpl"));
    // An IBAN alone will do; it is stored in electronic form.
    creditor.iban = QStringLiteral(" nl91 ABNA 0417 1643 00 ");
    creditor.bic = QStringLiteral("abnanl2a");
    QVERIFY2(SaveCreditor(connection(), creditor, &error), qPrintable(error));
    // The save also normalizes the caller's object: spaces dropped and upper case, equal to
    // printerIban.
    QCOMPARE(creditor.iban, printerIban);
    const QList<Creditor> read = *ReadCreditors(connection(), &error);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().iban, printerIban);
    // The BIC is stored in upper case too, and the empty account stays empty.
    QCOMPARE(read.first().bic, QStringLiteral("ABNANL2A"));
    QCOMPARE(read.first().account, QString());

    // A new invoice takes the creditor's IBAN, as it takes the account.
    const QString first = enterInvoice(connection(), "Drukkerij Jansen", "F-1", "50.00");
    QCOMPARE(QueryValue(connection(), "SELECT IBAN FROM V_CREDNOTA WHERE FACTUURID = ?", {first}).toString(),
             printerIban);
    const QString second = enterInvoice(connection(), "Drukkerij Jansen", "F-2", "60.00");
    // Books the first invoice as paid from account 110 before the bank changes, so it must keep
    // the old IBAN.
    QVERIFY(BetaalInkoopfactuur(connection(), ReadBookkeepingSettings(), first,
                                {QStringLiteral("110"), QDate(2026, 1, 20), QStringLiteral("B-1")}, &error));

    // The creditor changes bank: the open invoice is paid to the new account,
    // the paid one keeps the account it was paid to.
    creditor.iban = hallIban;
    creditor.bic.clear();
    QVERIFY2(SaveCreditor(connection(), creditor, &error), qPrintable(error));
    QVERIFY(SetMarks(connection(), {second}, true, &error));
    // After this test run the open invoice holds the hall's IBAN and no BIC, while the paid one
    // still holds the printer's.
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), request(false));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(QueryValue(connection(), "SELECT IBAN FROM CREDNOTA WHERE FACTUURID = ?", {second}).toString(), hallIban);
    QVERIFY(QueryValue(connection(), "SELECT BIC FROM CREDNOTA WHERE FACTUURID = ?", {second}).isNull());
    QCOMPARE(QueryValue(connection(), "SELECT IBAN FROM CREDNOTA WHERE FACTUURID = ?", {first}).toString(),
             printerIban);
    QVERIFY(compact(result.file.xml).contains("<CdtrAcct><Id><IBAN>" + hallIban + "</IBAN>"));
    // The paid invoice is not in the file at all, so the old IBAN appears nowhere.
    QVERIFY(!result.file.xml.contains(printerIban.toLatin1()));
}

void TestSepaPayments::aGiroNumberOffersItsIban()
{
    // A bare seven-digit giro number must give the same IBAN as the number written with the P00
    // prefix, with the giro bank's BIC.
    const SuggestedSepaAccount giro = SuggestIbanForAccount(QStringLiteral("1234567"));
    QVERIFY(CheckIban(giro.iban).ok);
    QCOMPARE(giro.iban, GiroNumberToIban(QStringLiteral("P001234567")));
    QCOMPARE(giro.bic, GiroBankBic());
    QCOMPARE(SuggestIbanForAccount(QStringLiteral("P001234567")).iban, giro.iban);
    // A bank number's IBAN is not known by rule.
    QCOMPARE(SuggestIbanForAccount(QStringLiteral("0123456789")).iban, QString());
    // An empty account gives no suggestion.
    QCOMPARE(SuggestIbanForAccount(QString()).iban, QString());
}

void TestSepaPayments::aTestFileValidatesAndListsTheCreditorWithoutIban()
{
    markThreeInvoices();
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), request(false));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(QFile::exists(result.filePath));
    QCOMPARE(QFileInfo(result.filePath).absolutePath(), QDir(target.path()).absolutePath());
    // Two payments, 121.00 + 242.50 = 363.50; the caterer's 30.00 is left out.
    QCOMPARE(result.file.count, 2);
    QCOMPARE(result.file.total, Amount("363.50"));
    QCOMPARE(result.leftOut.size(), 1);
    // leftOut holds indexes into result.invoices together with a reason, not the invoices
    // themselves.
    const PurchaseInvoice &leftOut = result.invoices.at(result.leftOut.first().index);
    QCOMPARE(leftOut.name, QStringLiteral("Catering Smit"));
    QCOMPARE(leftOut.reference, QStringLiteral("C-77"));
    QCOMPARE(result.leftOut.first().reason, QStringLiteral("de crediteur heeft geen IBAN"));

    const QByteArray bytes = readFile(result.filePath);
    // The bytes on disk must equal the XML kept in the result.
    QCOMPARE(bytes, result.file.xml);
    // An empty string from schemaErrors means the file is valid against the schema.
    QCOMPARE(schemaErrors(bytes, QStringLiteral("pain.001.001.03.xsd")), QString());
    const QString xml = compact(bytes);
    QVERIFY(xml.contains("<DbtrAcct><Id><IBAN>" + clubIban + "</IBAN>"));
    QVERIFY(xml.contains("<EndToEndId>F-10</EndToEndId>"));
    QVERIFY(xml.contains("<EndToEndId>HUUR-2026/01</EndToEndId>"));
    // The remittance text is "Factuur", the invoice number and the request's description.
    QVERIFY(xml.contains("<Ustrd>Factuur F-10 Betalingen januari</Ustrd>"));
    QVERIFY(xml.contains("<BIC>ABNANL2A</BIC>"));
    QVERIFY(xml.contains("<ReqdExctnDt>2026-02-03</ReqdExctnDt>"));
    QVERIFY(!xml.contains("C-77"));
    // A test file stamps nothing and leaves the invoices open and marked.
    QCOMPARE(result.fileNumber, 0);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL"), 0);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE BETAALD = 0 AND GEMERKT <> 0"), 3);
    // Even a test run records its folder in the path setting; the failed run in
    // aFailingWriteStampsNothing leaves it unset.
    QCOMPARE(setting(connection(), "Paden", "BetSepa"), target.path());
}

void TestSepaPayments::aProductionFileStampsThePaidInvoicesOnly()
{
    markThreeInvoices();
    // Sets the file counter to 7, so this run must stamp 7 and leave 8.
    QVERIFY(CallProcedure(connection(), "SP_INSTELLINGEN_UPD", {"CLIEOP", "CLIEOPDISKNR", "7"}).ok);
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(readFile(result.filePath), QStringLiteral("pain.001.001.03.xsd")), QString());
    QCOMPARE(result.fileNumber, 7);
    QCOMPARE(setting(connection(), "Clieop", "ClieopDiskNr"), QStringLiteral("8"));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 7"), 2);
    QVERIFY(QueryValue(connection(), "SELECT DISKNR FROM CREDNOTA WHERE KENMERK = 'C-77'").isNull());
    // Reading by file number finds exactly the two stamped invoices.
    PurchaseInvoiceQuery ofFile;
    ofFile.diskNumber = 7;
    QString error;
    QCOMPARE(ReadPurchaseInvoices(connection(), ofFile, &error)->size(), 2);
    // Paid only when booked: the marked invoices are booked as before.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE BETAALD = 0"), 3);
    // Making the file posted nothing, so the ledger shows no problems.
    QCOMPARE(LedgerProblems(connection()), QString());
}

void TestSepaPayments::aFailingWriteStampsNothing()
{
    markThreeInvoices();
    QVERIFY(CallProcedure(connection(), "SP_INSTELLINGEN_UPD", {"CLIEOP", "CLIEOPDISKNR", "7"}).ok);
    // The caterer moved; a failed file must not copy that into its invoice.
    QString error;
    // The test relies on the caterer being read first, and checks it.
    Creditor moved = ReadCreditors(connection(), &error)->first();
    QCOMPARE(moved.name, QStringLiteral("Catering Smit"));
    moved.place = QStringLiteral("Zeist");
    // The IBAN of its giro number makes the caterer payable, so a run that succeeds includes all
    // three invoices.
    moved.iban = GiroNumberToIban(moved.account);
    QVERIFY2(SaveCreditor(connection(), moved, &error), qPrintable(error));
    // Where the file should go stands a folder of that name: the write fails.
    SepaPaymentRequest failing = request(true);
    // messageId fixes the file name, so a folder with that name blocks the write.
    failing.messageId = QStringLiteral("BET-STUK");
    QVERIFY(QDir(target.path()).mkdir(QStringLiteral("BET-STUK.xml")));
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), failing);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("kan niet worden geschreven"), qPrintable(result.error));
    // After the failure: no file number, no stamps, the counter still 7, the caterer's invoice
    // still holding its old place and no IBAN, no path setting, and no file in the target.
    QCOMPARE(result.fileNumber, 0);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL"), 0);
    QCOMPARE(setting(connection(), "Clieop", "ClieopDiskNr"), QStringLiteral("7"));
    QCOMPARE(QueryValue(connection(), "SELECT PLAATS FROM CREDNOTA WHERE KENMERK = 'C-77'").toString(),
             QStringLiteral("UTRECHT"));
    QVERIFY(QueryValue(connection(), "SELECT IBAN FROM CREDNOTA WHERE KENMERK = 'C-77'").isNull());
    QCOMPARE(setting(connection(), "Paden", "BetSepa"), QString());
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());

    // The same run into a folder that takes it succeeds, and pays the caterer
    // on the IBAN of its giro number.
    QVERIFY(QDir(target.path()).rmdir(QStringLiteral("BET-STUK.xml")));
    // The same request now pays 3 invoices, the caterer included, and stamps them with 7, the
    // number the failed run didn't use.
    const SepaPaymentRunResult again = MaakSepaBetaalbestand(connection(), failing);
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(again.file.count, 3);
    QCOMPARE(again.filePath, QDir(target.path()).absoluteFilePath("BET-STUK.xml"));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 7"), 3);
}

void TestSepaPayments::anInvoiceInAnEarlierProductionFileIsNotPaidTwice()
{
    markThreeInvoices();
    QVERIFY(CallProcedure(connection(), "SP_INSTELLINGEN_UPD", {"CLIEOP", "CLIEOPDISKNR", "7"}).ok);
    // The first production run uses file number 7 and pays the printer and the hall.
    SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.paid.size(), 2);
    // The same marks again: nothing is paid twice.
    result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("niets te betalen"), qPrintable(result.error));
    QStringList reasons;
    for (const SepaSkippedItem &item : std::as_const(result.leftOut))
        reasons << result.invoices.at(item.index).reference + ": " + item.reason;
    // Each left-out invoice with its reason, in the order the run returns them; the two paid ones
    // name file 7.
    QCOMPARE(reasons, QStringList({"C-77: de crediteur heeft geen IBAN", "F-10: staat al in betalingenbestand 7",
                                   "HUUR-2026/01: staat al in betalingenbestand 7"}));
    // The refused run leaves the counter at 8.
    QCOMPARE(setting(connection(), "Clieop", "ClieopDiskNr"), QStringLiteral("8"));
    // A new invoice is paid alone.
    QString error;
    QVERIFY(SetMarks(connection(), {enterInvoice(connection(), "Drukkerij Jansen", "F-11", "15.00")}, true, &error));
    // The new invoice alone goes into file 8.
    result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.paid.size(), 1);
    QCOMPARE(result.paid.first().reference, QStringLiteral("F-11"));
    QCOMPARE(result.file.total, Amount("15.00"));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 8"), 1);
    // Made anew (the bank refused the files), every payable invoice is in it.
    SepaPaymentRequest anew = request(true);
    // Earlier stamps are ignored: F-10 121.00, HUUR-2026/01 242.50 and F-11 15.00 make 378.50, all
    // stamped 9; the caterer is still left out.
    anew.repeatEarlierFiles = true;
    result = MaakSepaBetaalbestand(connection(), anew);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.file.count, 3);
    QCOMPARE(result.file.total, Amount("378.50"));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 9"), 3);
    QCOMPARE(result.leftOut.size(), 1);
}

void TestSepaPayments::nothingToPayIsRefusedWithTheList()
{
    addCreditor(connection(), "Catering Smit", "1234567");
    const QString id = enterInvoice(connection(), "Catering Smit", "C-77", "30.00");
    QString error;
    // Nothing marked.
    SepaPaymentRunResult result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY(!result.ok);
    // With nothing marked the error is the stored not-found message, without a list.
    QCOMPARE(result.error, StoredMessageText("NotFound"));
    // Marked, but to a creditor without IBAN.
    QVERIFY(SetMarks(connection(), {id}, true, &error));
    result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("niets te betalen"), qPrintable(result.error));
    QCOMPARE(result.leftOut.size(), 1);
    QCOMPARE(result.invoices.at(result.leftOut.first().index).reference, QStringLiteral("C-77"));
    QCOMPARE(result.leftOut.first().reason, QStringLiteral("de crediteur heeft geen IBAN"));
    // A refused run stamps nothing and writes no file.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL"), 0);
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
    // Without the club's own IBAN no file is made either.
    addCreditor(connection(), "Sporthal De Kuil", "", hallIban);
    QVERIFY(SetMarks(connection(), {enterInvoice(connection(), "Sporthal De Kuil", "H-1", "10.00")}, true, &error));
    // Writing empty club settings removes the payer IBAN.
    QVERIFY(WriteSepaClubSettings(SepaClubSettings(), &error));
    result = MaakSepaBetaalbestand(connection(), request(true));
    QVERIFY(!result.ok);
    // Refused even though the hall's invoice could be paid.
    QVERIFY2(result.error.contains("IBAN van de betaler ontbreekt"), qPrintable(result.error));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL"), 0);
}

void TestSepaPayments::anUpgradedDatabaseGetsTheColumns()
{
    // A database made before creditors had an IBAN, with a creditor and an
    // invoice in it, then brought up to date.
    QTemporaryDir folder;
    ConnectionParams params;
    params.database = folder.filePath(QStringLiteral("oud.fdb"));
    QString error;
    QVERIFY2(CreateEmptyDatabase(params, &error), qPrintable(error));
    Connection old(QStringLiteral("old"));
    QVERIFY(old.open(params, &error));
    QStringList later;
    for (const QString &name : DatabaseScriptNames()) {
        // Script names are compared as strings, so every name that sorts at or after "790" is held
        // back, to run after the old data is in place.
        if (name >= QLatin1String("790")) {
            later << name;
            continue;
        }
        QVERIFY2(RunSqlScript(old, DatabaseScriptText(name), &error), qPrintable(name + ": " + error));
    }
    // Makes sure the IBAN script is among those held back, so the inserts below run against the
    // schema without IBAN columns.
    QVERIFY(later.contains(QStringLiteral("790_sepa_creditors.sql")));
    // The rows use only columns that exist before the upgrade.
    QVERIFY(RunStatement(old, "INSERT INTO CREDITR (RECORDID, NAAM, PLAATS, BGNUMMER) VALUES (1, 'Oud', 'ZEIST', "
                              "'P001234567')"));
    QVERIFY(RunStatement(old, "INSERT INTO CREDNOTA (FACTUURID, RECORDID, KENMERK, NAAM, BEDRAG) "
                              "VALUES ('A1', 1, 'K-1', 'Oud', 10)"));
    for (const QString &name : std::as_const(later))
        QVERIFY2(RunSqlScript(old, DatabaseScriptText(name), &error), qPrintable(name + ": " + error));
    const std::optional<QList<Creditor>> creditors = ReadCreditors(old, &error);
    QVERIFY2(creditors, qPrintable(error));
    QCOMPARE(creditors->size(), 1);
    // The upgrade keeps the creditor and gives it an empty IBAN.
    QCOMPARE(creditors->first().iban, QString());
    QVERIFY(RunStatement(old, "UPDATE CREDITR SET IBAN = ? WHERE RECORDID = 1", {printerIban}));
    // The procedure copies the creditor's data to its invoices, after which both views show the
    // IBAN.
    QVERIFY(CallProcedure(old, "SP_CREDITEUR_DATA_TO_CREDNOTA", {1}).ok);
    QCOMPARE(QueryValue(old, "SELECT IBAN FROM V_CREDNOTA WHERE FACTUURID = 'A1'").toString(), printerIban);
    QCOMPARE(QueryValue(old, "SELECT IBAN FROM V_CREDITR WHERE RECORDID = 1").toString(), printerIban);
    old.close();
}

QTEST_MAIN(TestSepaPayments)
#include "tst_sepapayments.moc"
