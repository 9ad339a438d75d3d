/*
 * Exercises the purchase-invoice engine without windows: saving and deleting creditors, posting an
 * invoice with VAT, paying it singly or in bulk, deleting it paid or open, marking, writing a
 * payment file and printing lists. init gives each test its own BookkeepingDatabase with VAT set
 * up and the license account setting, and cleanup drops it; initTestCase fixes today at 1 February
 * 2026 and moves the data directory. Each change is checked against account balances, journal
 * lines and LedgerProblems, which must stay empty. Failures are forced with a temporary exception
 * and a trigger on DEBIMUT that rejects one chosen insert.
 */
#include "../bookkeeping/BookkeepingFixture.h"

#include "bookkeeping/Consistency.h"
#include "bookkeeping/ManualEntry.h"
#include "creditors/CreditorLists.h"
#include "creditors/Creditors.h"
#include "creditors/PurchaseInvoices.h"
#include "printing/PdfOutput.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Upper-cases category and name, so "Licentie", "RekNrLic" reach the procedure as LICENTIE,
// REKNRLIC; returns only whether the call succeeded.
bool setSetting(Connection &connection, const QString &category, const QString &name, const QString &value)
{
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), value})
        .ok;
}

// Reads the value from the VWAARDE output of the get procedure, with the same upper-casing as
// setSetting.
QString setting(Connection &connection, const QString &category, const QString &name)
{
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category.toUpper(), name.toUpper()})
        .outputs.value(QStringLiteral("VWAARDE"))
        .toString();
}

// SaveCreditor writes the record id and normalised fields back into the creditor, so the returned
// copy can be saved again as an update; a failure only logs a warning.
Creditor addCreditor(Connection &connection, const QString &name, const QString &account)
{
    Creditor creditor;
    creditor.name = name;
    creditor.place = QStringLiteral("Utrecht");
    creditor.account = account;
    QString error;
    if (!SaveCreditor(connection, creditor, &error))
        qWarning("%s", qPrintable(error));
    return creditor;
}

// A purchase invoice as the journal window posts it: 100,00 on rent with
// 21,00 VAT, 121,00 on the creditors account.
QString enterInvoice(Connection &connection, const QString &creditor, const QString &number,
                     const char *cost = "100.00", const char *vat = "21.00", const char *total = "121.00")
{
    ManualEntry entry;
    entry.mode = EntryMode::Inkoopfacturen;
    // With the VAT column on, the row's fourth field is its VAT, posted apart from the cost; each
    // such invoice has two CREDDETL rows.
    entry.vatColumn = true;
    entry.date = QDate(2026, 1, 15);
    entry.basisAccount = QStringLiteral("140");
    entry.topCredit = Amount(total);
    entry.creditorName = creditor;
    entry.invoiceNumber = number;
    entry.rows.append({QStringLiteral("410"), QStringLiteral("Huur zaal"), Amount(cost), Amount(vat)});
    QString error;
    // Returns an empty id on failure so callers can verify the posting with isEmpty.
    if (!PostManualEntry(connection, ReadBookkeepingSettings(), entry, &error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return QueryValue(connection, "SELECT FACTUURID FROM CREDNOTA WHERE KENMERK = ?", {number}).toString();
}

// Runs a scalar query; a null result converts to 0 through QVariant::toInt.
int count(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    return QueryValue(connection, sql, values).toInt();
}

// A payment from account 110 dated 20 January with document BANK-1, which shows up in the
// payment's journal line.
PaymentBooking bank()
{
    return {QStringLiteral("110"), QDate(2026, 1, 20), QStringLiteral("BANK-1")};
}

} // namespace

class TestPurchaseInvoices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creditorRules();
    void paidByJournalThenDeleted();
    void openInvoiceDeletedWithItsVat();
    void failedDeletionChangesNothing();
    void marksReportFailures();
    void bulkPaymentCarriesOnAfterAFailure();
    void paidThroughPaymentFileThenDeleted();
    void paymentFileRefusesNegativeInvoice();
    void listsPrint();

private:
    QTemporaryDir data;
    QTemporaryDir target;
    // Held by pointer so init and cleanup can create and drop a database for every test.
    std::unique_ptr<BookkeepingDatabase> db;
    // Valid only between init and cleanup.
    Connection &connection() { return db->connection(); }
};

void TestPurchaseInvoices::initTestCase()
{
    // A temporary directory can fail to be created; both are checked before any path is used.
    QVERIFY(data.isValid() && target.isValid());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    SetToday(QDate(2026, 2, 1));
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
    Ini().vereniging.vestigingsPlaats = QStringLiteral("Amersfoort");
}

void TestPurchaseInvoices::init()
{
    db = std::make_unique<BookkeepingDatabase>();
    SetUpVat(connection());
    QVERIFY(setSetting(connection(), "Licentie", "RekNrLic", "0123456789"));
    // Empties the target folder so each test sees only the files it writes itself;
    // paymentFileRefusesNegativeInvoice relies on the folder being empty.
    for (const QString &entry : QDir(target.path()).entryList(QDir::Files))
        QFile::remove(QDir(target.path()).filePath(entry));
}

void TestPurchaseInvoices::cleanup()
{
    db.reset();
}

void TestPurchaseInvoices::creditorRules()
{
    ScriptedPrompter prompter;
    Creditor creditor;
    creditor.name = "  Drukkerij Jansen ";
    creditor.place = "zeist";
    QString error;
    // With no account the save is refused with the CredVerpl text.
    QVERIFY(!SaveCreditor(connection(), creditor, &error));
    QCOMPARE(error, StoredMessageText("CredVerpl"));
    creditor.account = "12345678"; // eight digits: no bank nor giro number
    QVERIFY(!SaveCreditor(connection(), creditor, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(prompter.shown().isEmpty()); // the engine shows nothing itself
    creditor.account = "1234567";
    // Saving normalises: the name is trimmed, the place upper-cased to "ZEIST" and seven digits
    // become "P001234567".
    QVERIFY2(SaveCreditor(connection(), creditor, &error), qPrintable(error));
    QVERIFY(creditor.recordId > 0);
    QCOMPARE(creditor.name, QStringLiteral("Drukkerij Jansen"));
    QCOMPARE(creditor.place, QStringLiteral("ZEIST"));
    QCOMPARE(creditor.account, QStringLiteral("P001234567"));

    QVERIFY(!enterInvoice(connection(), "Drukkerij Jansen", "F-1").isEmpty());
    // A creditor with an invoice cannot be deleted; the count below shows the record stayed.
    QVERIFY(!DeleteCreditor(connection(), creditor.recordId, &error));
    QCOMPARE(error, StoredMessageText("CredNoDel"));
    QCOMPARE(ReadCreditors(connection(), &error)->size(), 1);
}

void TestPurchaseInvoices::paidByJournalThenDeleted()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    const QString id = enterInvoice(connection(), "Drukkerij Jansen", "F-1");
    QVERIFY(!id.isEmpty());
    QCOMPARE(LedgerProblems(connection()), QString());
    // The invoice leaves 121.00 on the credit side of 140.
    QCOMPARE(RekeningSaldo(connection(), "140"), Amount("-121.00"));
    // One detail row for the cost and one for the VAT.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDDETL WHERE FACTUURID = ?", {id}), 2);

    QString error;
    // Paying clears 140 and credits bank account 110 with the 121.00.
    QVERIFY2(BetaalInkoopfactuur(connection(), ReadBookkeepingSettings(), id, bank(), &error), qPrintable(error));
    QCOMPARE(LedgerProblems(connection()), QString());
    QCOMPARE(RekeningSaldo(connection(), "140"), Money());
    QCOMPARE(RekeningSaldo(connection(), "110"), Amount("-121.00"));
    // The first three lines are the invoice posting; the fourth is the payment, debiting 140 with
    // 121.00 against 110, with the creditor name padded to a fixed width, the Bet tag, document
    // BANK-1 and invoice number F-1.
    QCOMPARE(JournalLines(connection()).at(3),
             QStringLiteral("140|D|121.00|110|Drukkerij Jansen         |\\Bet|BANK-1|F-1"));
    // Paying twice is refused.
    QVERIFY(!BetaalInkoopfactuur(connection(), ReadBookkeepingSettings(), id, bank(), &error));
    QCOMPARE(error, StoredMessageText("AlBetaald", "factuur"));

    // A paid invoice goes without reversal, its lines with it.
    const int lines = JournalLines(connection()).size();
    QVERIFY2(VerwijderInkoopfactuur(connection(), ReadBookkeepingSettings(), id, &error), qPrintable(error));
    QCOMPARE(JournalLines(connection()).size(), lines);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA"), 0);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDDETL"), 0);
    QCOMPARE(LedgerProblems(connection()), QString());
}

void TestPurchaseInvoices::openInvoiceDeletedWithItsVat()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    const QString id = enterInvoice(connection(), "Drukkerij Jansen", "F-2");
    QString error;
    // An open invoice is deleted by reversing its posting.
    QVERIFY2(VerwijderInkoopfactuur(connection(), ReadBookkeepingSettings(), id, &error), qPrintable(error));
    QCOMPARE(LedgerProblems(connection()), QString());
    // Cost on 410, VAT on 150 and credit on 140 all return to zero.
    for (const char *account : {"140", "150", "410"})
        QCOMPARE(RekeningSaldo(connection(), account), Money());
    const QStringList lines = JournalLines(connection());
    // Three posted lines plus four reversal lines.
    QCOMPARE(lines.size(), 3 + 4);
    QCOMPARE(lines.at(3), QStringLiteral("140|D|100.00|410|Huur zaal                |/Del||F-2"));
    // Reversals are dated today, 1 February, not the 15 January invoice date.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM DEBIMUT WHERE MUTOMSCHR LIKE '%|/Del' AND MUTDATUM = ?",
                   {QDate(2026, 2, 1)}),
             4);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA"), 0);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDDETL"), 0);
}

void TestPurchaseInvoices::failedDeletionChangesNothing()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    const QString id = enterInvoice(connection(), "Drukkerij Jansen", "F-3");
    // The second reversal (the VAT) fails.
    QVERIFY(RunStatement(connection(), "CREATE EXCEPTION E_TEST 'geweigerd'"));
    // Fires on the VAT reversal only; the first reversal is already in when it fires, so equal
    // journal lines afterwards show the whole deletion was rolled back.
    QVERIFY(RunStatement(connection(), "CREATE TRIGGER T_TEST FOR DEBIMUT BEFORE INSERT AS BEGIN "
                                       "IF (NEW.GRBKNR = '150' AND NEW.MUTOMSCHR LIKE '%/Del') THEN EXCEPTION E_TEST; "
                                       "END"));
    const QStringList before = JournalLines(connection());
    QString error;
    QVERIFY(!VerwijderInkoopfactuur(connection(), ReadBookkeepingSettings(), id, &error));
    QVERIFY2(error.contains("geweigerd"), qPrintable(error));
    QCOMPARE(JournalLines(connection()), before);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDDETL WHERE FACTUURID = ?", {id}), 2);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA"), 1);
    QCOMPARE(LedgerProblems(connection()), QString());
}

void TestPurchaseInvoices::marksReportFailures()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    const QString first = enterInvoice(connection(), "Drukkerij Jansen", "F-5");
    const QString second = enterInvoice(connection(), "Drukkerij Jansen", "F-6");
    QString error;
    QVERIFY(ToggleMark(connection(), first, &error));
    PurchaseInvoiceQuery open;
    open.openOnly = true;
    auto invoices = ReadPurchaseInvoices(connection(), open, &error);
    QVERIFY(invoices);
    // Only the toggled invoice is marked, so the count is 1 and the total its 121.00.
    QCOMPARE(MarkedTotals(*invoices).count, 1);
    QCOMPARE(MarkedTotals(*invoices).total, Amount("121.00"));
    // A mark of an invoice that is gone fails, and says so.
    QVERIFY(!ToggleMark(connection(), "GONE", &error));
    QVERIFY2(error.contains("bestaat niet"), qPrintable(error));
    // Clearing marks on a list that holds a missing id fails as a whole: first keeps its mark, so
    // the count stays 1.
    QVERIFY(!SetMarks(connection(), {first, second, "GONE"}, false, &error));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE GEMERKT <> 0"), 1);
    QVERIFY(SetMarks(connection(), {first, second}, true, &error));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE GEMERKT <> 0"), 2);
}

void TestPurchaseInvoices::bulkPaymentCarriesOnAfterAFailure()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    addCreditor(connection(), "Sporthal", "1234568");
    const QString first = enterInvoice(connection(), "Drukkerij Jansen", "F-7");
    const QString second = enterInvoice(connection(), "Sporthal", "F-8", "200.00", "42.00", "242.00");
    const QString third = enterInvoice(connection(), "Sporthal", "F-9");
    QString error;
    // With nothing marked, bulk payment fails with the NotFound text.
    BulkPaymentResult result = BoekBetalingen(connection(), ReadBookkeepingSettings(), bank());
    QVERIFY(!result.ok);
    QCOMPARE(result.error, StoredMessageText("NotFound"));
    QVERIFY(SetMarks(connection(), {first, second}, true, &error));
    QVERIFY(RunStatement(connection(), "CREATE EXCEPTION E_TEST 'geweigerd'"));
    // Rejects only the bank line of F-7, so that payment fails while F-8 goes through.
    QVERIFY(RunStatement(connection(), "CREATE TRIGGER T_TEST FOR DEBIMUT BEFORE INSERT AS BEGIN "
                                       "IF (NEW.NOTAOMSCHR = 'F-7' AND NEW.GRBKNR = '110') THEN EXCEPTION E_TEST; "
                                       "END"));
    // One failure does not stop the run: ok stays true, one invoice (F-8, 242.00) is paid, and the
    // failure is reported by invoice number with the database's reason.
    result = BoekBetalingen(connection(), ReadBookkeepingSettings(), bank());
    QVERIFY(result.ok);
    QCOMPARE(result.paid, 1);
    QCOMPARE(result.total, Amount("242.00"));
    QCOMPARE(result.failures.size(), 1);
    QVERIFY2(result.failures.first().startsWith("F-7: Betaling onmogelijk") &&
                 result.failures.first().contains("geweigerd"),
             qPrintable(result.failures.first()));
    // F-7 stays unpaid beside the unmarked F-9.
    QCOMPARE(QueryValue(connection(), "SELECT LIST(KENMERK) FROM CREDNOTA WHERE BETAALD = 0 ").toString(),
             QStringLiteral("F-7,F-9").split(',').join(','));
    QCOMPARE(LedgerProblems(connection()), QString());
    // Only the 242.00 reached the bank, so no partial lines of F-7 remain.
    QCOMPARE(RekeningSaldo(connection(), "110"), Amount("-242.00"));
    Q_UNUSED(third);
}

void TestPurchaseInvoices::paidThroughPaymentFileThenDeleted()
{
    // Seven digits make this a giro creditor; Sporthal gets a ten-digit bank account.
    const Creditor giro = addCreditor(connection(), "Drukkerij Jansen", "1234567");
    addCreditor(connection(), "Sporthal", "0123456789");
    const QString first = enterInvoice(connection(), "Drukkerij Jansen", "F-10");
    const QString second = enterInvoice(connection(), "Sporthal", "F-11", "200.00", "42.00", "242.00");
    QString error;
    QVERIFY(SetMarks(connection(), {first, second}, true, &error));
    // The creditor moved; the file takes the current data.
    Creditor moved = giro;
    moved.place = "Zeist";
    QVERIFY(SaveCreditor(connection(), moved, &error));
    // Sets the file number counter the next production file takes.
    QVERIFY(setSetting(connection(), "Clieop", "ClieopDiskNr", "1"));

    // The check counts the marked invoices: 121.00 + 242.00 = 363.00.
    const PaymentFileCheck check = CheckPaymentFile(connection());
    QCOMPARE(check.error, QString());
    QCOMPARE(check.count, 2);
    QCOMPARE(check.total, Amount("363.00"));

    PaymentFileRequest request;
    request.description = "Betalingen januari";
    request.processingDate = QDate(2026, 2, 8);
    request.payingAccount = "123456789";
    request.folder = target.path();
    request.production = true;
    // A production file takes number 1, is written as CLIEOP03.001 in the folder, stamps both
    // invoices with DISKNR 1 and copies the creditor's current place into the invoice.
    const PaymentFileResult result = MaakBetaalbestand(connection(), request);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.transactions, 2);
    QCOMPARE(result.total, Amount("363.00"));
    QCOMPARE(result.diskNumber, 1);
    QVERIFY(QFile::exists(QDir(target.path()).filePath("CLIEOP03.001")));
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 1"), 2);
    QCOMPARE(QueryValue(connection(), "SELECT PLAATS FROM CREDNOTA WHERE FACTUURID = ?", {first}).toString(),
             QStringLiteral("ZEIST"));
    // The giro creditor's status moved on, the bank creditor's did not.
    QCOMPARE(QueryValue(connection(), "SELECT PB_STATUS FROM CREDITR WHERE RECORDID = ?", {giro.recordId})
                 .toString()
                 .trimmed(),
             QStringLiteral("1"));
    // The chosen folder is stored under Paden / BetClieop.
    QCOMPARE(setting(connection(), "Paden", "BetClieop"), target.path());
    // The file pays nothing in the books; the invoices stay open.
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE BETAALD = 0"), 2);
    QCOMPARE(LedgerProblems(connection()), QString());
    PurchaseInvoiceQuery ofFile;
    ofFile.diskNumber = 1;
    // Invoices can be read back by the file that carried them.
    QCOMPARE(ReadPurchaseInvoices(connection(), ofFile, &error)->size(), 2);

    // A second production file now has number 2... when the counter reads 1
    // again the file is number 999.
    QVERIFY(setSetting(connection(), "Clieop", "ClieopDiskNr", "999"));
    QVERIFY(setSetting(connection(), "Clieop", "LaatsteClieopDatum", "01-01-2000"));
    const PaymentFileResult again = MaakBetaalbestand(connection(), request);
    QVERIFY2(again.ok, qPrintable(again.error));
    // With the counter at 999 the file takes 999 and the counter wraps to 1; both invoices are
    // restamped from 1 to 999.
    QCOMPARE(again.diskNumber, 999);
    QCOMPARE(setting(connection(), "Clieop", "ClieopDiskNr").toInt(), 1);
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR = 999"), 2);

    // Booked as paid, then deleted: the journal balances after each step.
    const BulkPaymentResult paid = BoekBetalingen(connection(), ReadBookkeepingSettings(), bank());
    QVERIFY2(paid.ok && paid.paid == 2, qPrintable(paid.error + paid.failures.join('\n')));
    QCOMPARE(LedgerProblems(connection()), QString());
    QCOMPARE(RekeningSaldo(connection(), "140"), Money());
    // Both are paid, so deletion adds no reversals.
    for (const QString &id : {first, second})
        QVERIFY2(VerwijderInkoopfactuur(connection(), ReadBookkeepingSettings(), id, &error), qPrintable(error));
    QCOMPARE(LedgerProblems(connection()), QString());
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA"), 0);
}

void TestPurchaseInvoices::paymentFileRefusesNegativeInvoice()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    const QString first = enterInvoice(connection(), "Drukkerij Jansen", "F-12");
    // Adds a marked credit note of -10.00 under number CREDIT-1 for each creditor row, here one.
    QVERIFY(RunStatement(connection(),
                         "INSERT INTO CREDNOTA (FACTUURID, RECORDID, KENMERK, NAAM, BGNUMMER, BEDRAG, "
                         "GEMERKT) SELECT 'CN', RECORDID, 'CREDIT-1', NAAM, BGNUMMER, -10, -1 FROM CREDITR"));
    QString error;
    QVERIFY(SetMarks(connection(), {first}, true, &error));
    PaymentFileRequest request;
    request.description = "Betalingen";
    request.processingDate = QDate(2026, 2, 8);
    request.payingAccount = "123456789";
    request.folder = target.path();
    request.production = true;
    // The negative amount is refused by its number before anything is written: no file appears and
    // no invoice gets a DISKNR.
    const PaymentFileResult result = MaakBetaalbestand(connection(), request);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, StoredMessageText("NoNegPost", "CREDIT-1"));
    QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(count(connection(), "SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL"), 0);
}

void TestPurchaseInvoices::listsPrint()
{
    addCreditor(connection(), "Drukkerij Jansen", "1234567");
    enterInvoice(connection(), "Drukkerij Jansen", "F-13");
    enterInvoice(connection(), "Drukkerij Jansen", "F-14", "10.00", "2.10", "12.10");
    QString error;
    // An empty query reads all invoices, open or paid.
    const auto invoices = ReadPurchaseInvoices(connection(), {}, &error);
    QVERIFY(invoices && invoices->size() == 2);
    // Each of the three list modes is built and printed to its own PDF.
    for (int mode : {0, 1, 2}) {
        ListJobOptions options;
        options.headerLines << "Boekstuk: B-1|Boekingsdatum: 01-02-2026";
        const auto print = PurchaseInvoiceList(connection(), mode, *invoices, options, &error);
        QVERIFY2(print, qPrintable(error));
        const QString file = target.filePath(QStringLiteral("lijst%1.pdf").arg(mode));
        const PrintResult result = PrintToPdf(*print->job, file);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.records, 2);
        QVERIFY(QFile::exists(file));
        // The amount column ends with the total of the invoices.
        const ListColumn &amount = print->job->printedColumns().last();
        // The total is kept in cents: 121.00 + 12.10 = 133.10, so 13310.
        QCOMPARE(amount.grandTotal, qint64(13310));
    }
    // Puts a wrong debit on 420 so the consistency check reports exactly one row with an error.
    QVERIFY(RunStatement(connection(), "UPDATE DEBIBOEK SET DEBET = 5 WHERE REKNR = '420'"));
    auto rows = ConsistentieControle(connection(), &error);
    QVERIFY(rows);
    QList<ConsistencyRow> marked;
    for (const ConsistencyRow &row : *rows)
        if (row.error)
            marked << row;
    // Only the error rows are printed, hence one record.
    const auto print = ConsistencyList(connection(), marked, {}, &error);
    QVERIFY2(print, qPrintable(error));
    const PrintResult result = PrintToPdf(*print->job, target.filePath("consistentie.pdf"));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.records, 1);
}

QTEST_MAIN(TestPurchaseInvoices)
#include "tst_purchaseinvoices.moc"
