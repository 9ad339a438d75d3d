/*
 * Tests invoice and journal posting against a bookkeeping database that each test builds for
 * itself. The low-level checks cover journal entries through BoekMutatie, account-number
 * normalisation, VAT splitting and invoice ids. The InvoicePosting operations that create, post,
 * pay, reverse and delete invoices each run inside inTransaction. Outcomes are checked through the
 * fixture's JournalLines, AccountTotals and LedgerProblems, and invoices are reread from the
 * database after each change. The last tests drive the TdmBoekhouding data module through a
 * scripted prompter, run a seeded random sequence that checks ledger invariants after every step,
 * and call the command-line trial balance.
 */
#include "BookkeepingFixture.h"
#include "CliRunner.h"

#include "bookkeeping/DmBoekhouding.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Runs work in one transaction, as the data module does; false (rolled
// back) when it fails.
bool inTransaction(Connection &connection, const std::function<bool(InvoicePosting &)> &work,
                   BookkeepingSettings settings = ReadBookkeepingSettings(), QString *error = nullptr)
{
    // The transaction is opened before the posting object, so every line and total the work writes
    // falls inside it.
    Transaction transaction(connection);
    InvoicePosting posting(connection, settings);
    // Short-circuit order matters: totals are flushed only when the work succeeded, and commit
    // runs only after both. A false from any step skips the rest and rolls everything back.
    const bool ok = work(posting) && posting.journal().flushTotals() && transaction.commit();
    // On failure the error text is copied from the posting object before it goes out of scope, so
    // callers can match it against account numbers or amounts.
    if (!ok) {
        transaction.rollback();
        if (error)
            *error = posting.errorText();
    }
    return ok;
}

// Builds a request on a fixed date and member record "1234", with the base on account 830 unless
// given and a fee on 810. Amounts are decimal strings, and the fee defaults to zero.
NewInvoice invoiceOf(const char *base, const QString &account = QStringLiteral("830"), const char *fee = "0")
{
    NewInvoice request;
    request.shortDescription = QStringLiteral("Contributie");
    request.longDescription = QStringLiteral("Contributie 2027");
    request.date = QDate(2027, 1, 15);
    request.baseAccount = account;
    request.baseAmount = Amount(base);
    request.feeAccount = QStringLiteral("810");
    request.feeAmount = Amount(fee);
    request.memberRecordId = QStringLiteral("1234");
    return request;
}

// Returns a default Invoice when MaakNota fails or the commit fails, so callers detect failure
// through an empty notaRecId.
Invoice makeInvoice(Connection &connection, const NewInvoice &request)
{
    std::optional<Invoice> made;
    const bool ok = inTransaction(connection, [&](InvoicePosting &posting) {
        made = posting.MaakNota(request);
        return made.has_value();
    });
    // `made` is dereferenced only when ok is true, and ok can be true only if the lambda saw
    // has_value().
    return ok ? *made : Invoice();
}

// Reads the stored invoice by notaRecId and drops the error. A missing invoice becomes a default
// Invoice, whose fields then fail the caller's comparisons.
Invoice reread(Connection &connection, const Invoice &invoice)
{
    QString error;
    return ReadInvoice(connection, invoice.notaRecId, &error).value_or(Invoice());
}

// Field order is account, "BK12", date, amount, "/Bet". Both "BK12" and "/Bet" show up in the
// payment journal lines of the tests below.
Receipt receiptOf(const char *amount, const QString &account = QStringLiteral("110"))
{
    return {account, QStringLiteral("BK12"), QDate(2027, 2, 1), Amount(amount), QStringLiteral("/Bet")};
}

const QString name = QStringLiteral("Jansen, P.");
// Journal lines carry the name padded to 25 characters, so expected lines are built from this
// padded copy.
const QString name25 = name.leftJustified(25);

} // namespace

class TestPosting : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs with a fixed today, and cleanup clears it with an invalid date.
    void init() { SetToday(QDate(2027, 3, 1)); }
    void cleanup() { SetToday(QDate()); }

    void largeAmountsAreSplitIntoLinesButTotalledOnce();
    void aMissingCounterAccountWritesOneSide();
    void aFailingLineLeavesNothingWritten();
    void switchedOffBookkeepingWritesNoLines();
    void accountNumbersAreNormalised_data();
    void accountNumbersAreNormalised();

    void vatIsSplitOnExactCents_data();
    void vatIsSplitOnExactCents();
    void invoiceIdsFollowTheRecordIdentifierRule();
    void anIdTakenInTheSameHundredthMovesOn_data();
    void anIdTakenInTheSameHundredthMovesOn();
    void newInvoiceCarriesItsVatParts();
    void unknownAccountMakesNoInvoice();

    void postingWritesBalancedLinesOnce();
    void simpleInvoiceNamesItsRevenueAccountOnTheDebtorsLine();
    void paymentPostsTheInvoiceFirst();
    void overpaymentIsRefused();
    void openAmountInvoiceTakesItsTotalFromTheReceipt();
    void reversalTakesEachReceiptFromItsOwnAccount();
    void deletingAPartlyPaidInvoiceReversesItsOpenPart();
    void deletingReversesVatWhenTheBaseIsPaidAway();
    void fullyPaidInvoiceIsDeletedWithoutLines();
    void mayDeleteOnlyUnpaidOrFullyPaid_data();
    void mayDeleteOnlyUnpaidOrFullyPaid();
    void switchedOffBookkeepingStillRecordsPayments();

    void invoiceLineReferencesReadOnlyMemberColumns_data();
    void invoiceLineReferencesReadOnlyMemberColumns();
    void dataModuleShowsFailuresAndWritesNothing();
    void dataModulePaysTheCurrentInvoice();

    void longRandomSequenceKeepsTheLedgerBalanced();

    void trialBalanceCommandReportsBalance();
};

void TestPosting::largeAmountsAreSplitIntoLinesButTotalledOnce()
{
    // Posts 15000000.00 in one entry. The expected lines show it split into 9999999.99 plus
    // 5000000.01 per side, so no single line goes beyond 9999999.99. Each account total still
    // grows by the full amount once.
    BookkeepingDatabase db;
    JournalEntry entry{QStringLiteral("110"),
                       QStringLiteral("190"),
                       QStringLiteral("B1"),
                       QStringLiteral("Inbreng"),
                       QString(),
                       Side::Debit,
                       QDate(2027, 1, 2),
                       Amount("15000000.00"),
                       0,
                       true};
    QString error;
    // The third argument is true here; with false (see switchedOffBookkeepingWritesNoLines) the
    // call succeeds but writes nothing.
    QVERIFY2(BoekMutatie(db.connection(), entry, true, &error), qPrintable(error));
    QCOMPARE(JournalLines(db.connection()),
             (QStringList{"110|D|9999999.99|190|Inbreng|B1|", "190|K|9999999.99|110|Inbreng|B1|",
                          "110|D|5000000.01|190|Inbreng|B1|", "190|K|5000000.01|110|Inbreng|B1|"}));
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("15000000.00/0.00"));
    QCOMPARE(AccountTotals(db.connection(), "190"), QStringLiteral("0.00/15000000.00"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::aMissingCounterAccountWritesOneSide()
{
    BookkeepingDatabase db;
    // The blanks around " 110 " are stripped before posting, and the empty counter account yields
    // one credit line whose counter field is empty.
    JournalEntry entry{QStringLiteral(" 110 "),
                       QString(),
                       QString(),
                       QStringLiteral("Kas"),
                       QString(),
                       Side::Credit,
                       QDate(2027, 1, 2),
                       Amount("12.50"),
                       0,
                       true};
    QVERIFY(BoekMutatie(db.connection(), entry, true));
    QCOMPARE(JournalLines(db.connection()), QStringList{"110|K|12.50||Kas||"});
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("0.00/12.50"));
}

// Both refused entries must leave no lines, and the account total must stay untouched, so a
// failure mid-entry undoes its earlier side.
void TestPosting::aFailingLineLeavesNothingWritten()
{
    BookkeepingDatabase db;
    // The account side is written, then the unknown counter account fails.
    JournalEntry entry{QStringLiteral("110"),
                       QStringLiteral("999"),
                       QString(),
                       QStringLiteral("Fout"),
                       QString(),
                       Side::Debit,
                       QDate(2027, 1, 2),
                       Amount("10.00"),
                       0,
                       true};
    QString error;
    QVERIFY(!BoekMutatie(db.connection(), entry, true, &error));
    // The error names the failing account number.
    QVERIFY(error.contains("999"));
    QCOMPARE(JournalLines(db.connection()), QStringList());
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("0.00/0.00"));
    // An empty account is refused instead of totalling nothing.
    entry.account.clear();
    entry.counterAccount = QStringLiteral("110");
    QVERIFY(!BoekMutatie(db.connection(), entry, true, &error));
    // After the empty-account refusal the ledger still shows no problems and no lines.
    QCOMPARE(LedgerProblems(db.connection()), QString());
    QCOMPARE(JournalLines(db.connection()), QStringList());
}

void TestPosting::switchedOffBookkeepingWritesNoLines()
{
    BookkeepingDatabase db;
    JournalEntry entry{QStringLiteral("110"),
                       QStringLiteral("190"),
                       QString(),
                       QStringLiteral("Uit"),
                       QString(),
                       Side::Debit,
                       QDate(2027, 1, 2),
                       Amount("10.00"),
                       0,
                       true};
    // Passing false returns success but leaves both lines and totals empty.
    QVERIFY(BoekMutatie(db.connection(), entry, false));
    QCOMPARE(JournalLines(db.connection()), QStringList());
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("0.00/0.00"));
}

void TestPosting::accountNumbersAreNormalised_data()
{
    // "<refused>" stands for an empty optional, so an input that normalises to "" stays distinct
    // from one that is refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Leading zeros and blanks go, but "000" keeps one digit. Blanks alone give an empty account
    // rather than a refusal. A letter, seven digits or non-ASCII digits are refused.
    QTest::newRow("leading zeros and blanks") << " 0042"
                                              << "42";
    QTest::newRow("zero") << "000"
                          << "0";
    QTest::newRow("empty") << "  "
                           << "";
    QTest::newRow("letters") << "12a"
                             << "<refused>";
    QTest::newRow("too long") << "1234567"
                              << "<refused>";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << "<refused>";
}

void TestPosting::accountNumbersAreNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(NormaliseLedgerAccount(typed).value_or(QStringLiteral("<refused>")), stored);
}

void TestPosting::vatIsSplitOnExactCents_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<QString>("amount");
    // The percent column is in hundredths of a percent, e.g. 2100 for 21%.
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<QString>("vat");
    QTest::newRow("21% included in 121.00") << false << "121.00" << qint64(2100) << "21.00";
    // VAT included in 10.00 at 21% is 10.00 × 21 / 121 = 1.7355…, rounded to 1.74.
    QTest::newRow("21% included in 10.00") << false << "10.00" << qint64(2100) << "1.74";
    QTest::newRow("6% on top of 12.50") << true << "12.50" << qint64(600) << "0.75";
    // 5% on top of 0.50 is 0.025. Half to even gives 0.02, where half up would give 0.03.
    QTest::newRow("half to even on top") << true << "0.50" << qint64(500) << "0.02";
    // 1.09 × 9 / 109 = 0.09 exactly, so no rounding takes place.
    QTest::newRow("9% included in 1.09") << false << "1.09" << qint64(900) << "0.09";
}

void TestPosting::vatIsSplitOnExactCents()
{
    QFETCH(bool, onTop);
    QFETCH(QString, amount);
    QFETCH(qint64, percent);
    QFETCH(QString, vat);
    const Money value = Money::parse(amount).value();
    QCOMPARE((onTop ? VatOnTop(value, percent) : VatIncluded(value, percent)).toString(), vat);
}

void TestPosting::invoiceIdsFollowTheRecordIdentifierRule()
{
    const QDateTime moment(QDate(2027, 1, 1), QTime(12, 0, 0, 10));
    // 1-1-2027 is day 46388 (0xB534) after 30-12-1899; 12:00:00.01 is
    // 4320001 hundredths (0x41EB01).
    QCOMPARE(MakeInvoiceId(QStringLiteral("12"), moment), QStringLiteral("12_0B53441EB01"));
    // A lowercase prefix is uppercased and a blank becomes an underscore.
    QCOMPARE(MakeInvoiceId(QStringLiteral("a b"), moment).left(3), QStringLiteral("A_B"));
    // The id stays 14 characters long with a five-character prefix, as with the two-character
    // "12".
    QCOMPARE(MakeInvoiceId(QStringLiteral("12345"), moment).size(), 14);
}

void TestPosting::anIdTakenInTheSameHundredthMovesOn_data()
{
    QTest::addColumn<int>("table");
    QTest::newRow("nota") << int(InvoiceTable::Sales);
    QTest::newRow("inkoopfactuur") << int(InvoiceTable::Purchase);
}

// Two purchase invoices of one creditor entered within a hundredth of a
// second, on two workstations say, would otherwise share a key.
void TestPosting::anIdTakenInTheSameHundredthMovesOn()
{
    QFETCH(int, table);
    BookkeepingDatabase db;
    const QDateTime moment(QDate(2027, 1, 1), QTime(12, 0, 0, 10));
    const QString first = MakeInvoiceId(QStringLiteral("DRU"), moment);
    // Adding 10 ms moves the moment to the next hundredth of a second, which is the candidate
    // expected once the first id is taken.
    const QString next = MakeInvoiceId(QStringLiteral("DRU"), moment.addMSecs(10));
    const InvoiceTable kind = InvoiceTable(table);
    // With nothing stored yet, the free id is the one for the moment itself.
    QCOMPARE(FreeInvoiceId(db.connection(), kind, QStringLiteral("DRU"), moment), first);
    // Sales ids are stored in NOTA.NOTA_RECID and purchase ids in CREDNOTA.FACTUURID, and the row
    // taking the first id is inserted into whichever table is under test.
    QVERIFY(RunStatement(db.connection(),
                         kind == InvoiceTable::Sales
                             ? QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTABEDR) VALUES (?, '1', 1)")
                             : QStringLiteral("INSERT INTO CREDNOTA (FACTUURID, NAAM, BEDRAG) VALUES (?, 'DRU', 1)"),
                         {first}));
    QCOMPARE(FreeInvoiceId(db.connection(), kind, QStringLiteral("DRU"), moment), next);
    // An id given out but not yet written is passed over too.
    QCOMPARE(FreeInvoiceId(db.connection(), kind, QStringLiteral("DRU"), moment, next),
             MakeInvoiceId(QStringLiteral("DRU"), moment.addMSecs(20)));
}

void TestPosting::newInvoiceCarriesItsVatParts()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    // Base 100.00 on 800 gets 21% on top (21.00 on 160). The fee of 12.10 holds its VAT, split as
    // 10.00 + 2.10. The total is 100.00 + 21.00 + 12.10 = 133.10.
    const Invoice invoice = makeInvoice(db.connection(), invoiceOf("100.00", "800", "12.10"));
    QVERIFY(!invoice.notaRecId.isEmpty());
    const Invoice stored = reread(db.connection(), invoice);
    QCOMPARE(stored.sub1.toString(), QStringLiteral("100.00"));
    QCOMPARE(stored.sub3.toString(), QStringLiteral("21.00"));
    QCOMPARE(stored.rekNr3, QStringLiteral("160"));
    QCOMPARE(stored.btwCode1, 1);
    QCOMPARE(stored.sub2.toString(), QStringLiteral("10.00"));
    QCOMPARE(stored.sub4.toString(), QStringLiteral("2.10"));
    QCOMPARE(stored.btwCode2, 2);
    QCOMPARE(stored.notaBedr.toString(), QStringLiteral("133.10"));
    // Making an invoice only stores it: it is not marked geboekt and no journal lines exist yet.
    QVERIFY(!stored.geboekt);
    QCOMPARE(JournalLines(db.connection()), QStringList());
}

void TestPosting::unknownAccountMakesNoInvoice()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    QString error;
    std::optional<Invoice> made;
    QVERIFY(!inTransaction(
        db.connection(),
        [&](InvoicePosting &posting) {
            made = posting.MaakNota(invoiceOf("10.00", "777"));
            return made.has_value();
        },
        ReadBookkeepingSettings(), &error));
    // The error names the unknown account 777, and no NOTA row remains.
    QVERIFY2(error.contains("777"), qPrintable(error));
    QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM NOTA").toInt(), 0);
    // Out of range.
    QVERIFY(!inTransaction(
        db.connection(),
        [&](InvoicePosting &posting) { return posting.MaakNota(invoiceOf("10000000.00")).has_value(); },
        ReadBookkeepingSettings(), &error));
    // 10000000.00 is refused with a range message before any invoice is stored.
    QVERIFY2(error.startsWith("Getal moet tussen"), qPrintable(error));
}

void TestPosting::postingWritesBalancedLinesOnce()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("100.00", "800"));
    // A base of 100.00 on 800 with 21% VAT on top gives 121.00.
    QCOMPARE(invoice.notaBedr.toString(), QStringLiteral("121.00"));
    // BoekNota runs twice, yet the lines below appear only once.
    for (int time = 0; time < 2; ++time)
        QVERIFY(inTransaction(db.connection(),
                              [&](InvoicePosting &posting) { return posting.BoekNota(invoice, name, true); }));
    // Revenue and VAT are each credited against debtors account 130. The debtors line is debited
    // with the total and left without a counter account, because it balances more than one line.
    QCOMPARE(JournalLines(db.connection()), (QStringList{"800|K|100.00|130|" + name25 + "|/Nta||Contributie",
                                                         "160|K|21.00|130|" + name25 + "|/Btw||Contributie",
                                                         "130|D|121.00||" + name25 + "|/Nta||Contributie"}));
    QVERIFY(reread(db.connection(), invoice).geboekt);
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::simpleInvoiceNamesItsRevenueAccountOnTheDebtorsLine()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("25.00"));
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.BoekNota(invoice, name, true); }));
    // With a single revenue line, the debtors line names that revenue account (830) as its counter
    // account.
    QCOMPARE(JournalLines(db.connection()).last(), "130|D|25.00|830|" + name25 + "|/Nta||Contributie");
}

void TestPosting::paymentPostsTheInvoiceFirst()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("80.00"));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        // Paying an unposted invoice first writes its posting lines, then the payment lines moving
        // 50.00 from 130 to bank 110.
        return posting.BetaalNota(invoice, receiptOf("50.00"), name);
    }));
    QCOMPARE(JournalLines(db.connection()), (QStringList{"830|K|80.00|130|" + name25 + "|/Nta||Contributie",
                                                         "130|D|80.00|830|" + name25 + "|/Nta||Contributie",
                                                         "130|K|50.00|110|" + name25 + "|/Bet|BK12|Contributie",
                                                         "110|D|50.00|130|" + name25 + "|/Bet|BK12|Contributie"}));
    const Invoice stored = reread(db.connection(), invoice);
    QCOMPARE(stored.betaald.toString(), QStringLiteral("50.00"));
    QCOMPARE(stored.betRekNr, QStringLiteral("110"));
    QCOMPARE(stored.betDatum, QDate(2027, 2, 1));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::overpaymentIsRefused()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("80.00"));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("60.00"), name);
    }));
    const QStringList before = JournalLines(db.connection());
    // Rereads so the second payment sees 60.00 already paid and 20.00 still open.
    invoice = reread(db.connection(), invoice);
    QString error;
    QVERIFY(!inTransaction(
        db.connection(), [&](InvoicePosting &posting) { return posting.BetaalNota(invoice, receiptOf("20.01"), name); },
        ReadBookkeepingSettings(), &error));
    // 20.01 exceeds the open 20.00 by one cent. The message shows the amount with a decimal comma,
    // and lines and betaald stay as before.
    QVERIFY2(error.contains("20,01"), qPrintable(error));
    QCOMPARE(JournalLines(db.connection()), before);
    QCOMPARE(reread(db.connection(), invoice).betaald.toString(), QStringLiteral("60.00"));
}

void TestPosting::openAmountInvoiceTakesItsTotalFromTheReceipt()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    // A donation invoice: base 0 on the donations account, posted.
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("0.00", "820"));
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.BoekNota(invoice, name, true); }));
    // Posting a zero-base invoice writes no lines.
    QCOMPARE(JournalLines(db.connection()), QStringList());
    invoice = reread(db.connection(), invoice);
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("35.00"), name);
    }));
    const Invoice stored = reread(db.connection(), invoice);
    // The receipt sets both the total and the paid amount to 35.00 and marks the invoice geboekt.
    // Revenue account 820 ends with 35.00 credited.
    QCOMPARE(stored.notaBedr.toString(), QStringLiteral("35.00"));
    QCOMPARE(stored.betaald.toString(), QStringLiteral("35.00"));
    QVERIFY(stored.geboekt);
    QCOMPARE(AccountTotals(db.connection(), "820"), QStringLiteral("0.00/35.00"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::reversalTakesEachReceiptFromItsOwnAccount()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("50.00"));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("30.00", "110"), name) &&
               posting.BetaalNota(invoice, receiptOf("20.00", "120"), name);
    }));
    invoice = reread(db.connection(), invoice);
    // betRekNr keeps only the last receipt's account, yet the reversal below still credits 110
    // with 30.00 and 120 with 20.00 from their own receipts.
    QCOMPARE(invoice.betRekNr, QStringLiteral("120"));
    QVERIFY(inTransaction(db.connection(),
                          [&](InvoicePosting &posting) { return posting.StorneerBetaling(invoice, name); }));
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("30.00/30.00"));
    QCOMPARE(AccountTotals(db.connection(), "120"), QStringLiteral("20.00/20.00"));
    const Invoice stored = reread(db.connection(), invoice);
    // After reversal the paid amount, payment account and payment date are all cleared.
    QVERIFY(stored.betaald.isZero());
    QVERIFY(stored.betRekNr.isEmpty());
    QVERIFY(!stored.betDatum.isValid());
    QCOMPARE(LedgerProblems(db.connection()), QString());
    // A second reversal finds nothing to reverse.
    const QStringList before = JournalLines(db.connection());
    QVERIFY(inTransaction(db.connection(),
                          [&](InvoicePosting &posting) { return posting.StorneerBetaling(invoice, name); }));
    QCOMPARE(JournalLines(db.connection()), before);
}

void TestPosting::deletingAPartlyPaidInvoiceReversesItsOpenPart()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("100.00", "800"));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("50.00"), name);
    }));
    // Rereads so the deletion sees the 50.00 paid.
    invoice = reread(db.connection(), invoice);
    const int before = JournalLines(db.connection()).size();
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.VerwijderNota(invoice, name); }));
    // Total 121.00 with 50.00 paid leaves 71.00 open. Deletion debits revenue with 100.00 − 50.00
    // = 50.00 and VAT with the full 21.00, and credits debtors with 71.00, so the payment counts
    // against the base first.
    QCOMPARE(JournalLines(db.connection()).mid(before), (QStringList{"800|D|50.00|130|" + name25 + "|/Del||Contributie",
                                                                     "160|D|21.00|130|" + name25 + "|/Del||Contributie",
                                                                     "130|K|71.00||" + name25 + "|/Del||Contributie"}));
    QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM NOTA").toInt(), 0);
    QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM NOTABET").toInt(), 0);
    // Debtors 130 got 121.00 debit from posting and credits of 50.00 (payment) plus 71.00
    // (deletion).
    QCOMPARE(AccountTotals(db.connection(), "130"), QStringLiteral("121.00/121.00"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::deletingReversesVatWhenTheBaseIsPaidAway()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("100.00", "800"));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("100.00"), name);
    }));
    invoice = reread(db.connection(), invoice);
    const int before = JournalLines(db.connection()).size();
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.VerwijderNota(invoice, name); }));
    // With all 100.00 of the base paid, only the 21.00 VAT is still open, so only the VAT line and
    // its debtors counterpart are reversed.
    QCOMPARE(JournalLines(db.connection()).mid(before), (QStringList{"160|D|21.00|130|" + name25 + "|/Del||Contributie",
                                                                     "130|K|21.00||" + name25 + "|/Del||Contributie"}));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestPosting::fullyPaidInvoiceIsDeletedWithoutLines()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("40.00"));
    // Adds a payment reference and an invoice line so the deletion below has rows in KENMERK and
    // NOTAREG to remove.
    QVERIFY(RunStatement(db.connection(),
                         "INSERT INTO KENMERK (KENMERK_ID, NOTA_RECID, BETKENMERK) VALUES (1, ?, "
                         "'1234567890123456')",
                         {invoice.notaRecId}));
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_NOTAREGEL_ADD(?, 40, 'Regel', '', '1234', '')",
                         {invoice.notaRecId}));
    QVERIFY(inTransaction(db.connection(), [&](InvoicePosting &posting) {
        return posting.BetaalNota(invoice, receiptOf("40.00"), name);
    }));
    invoice = reread(db.connection(), invoice);
    const QStringList before = JournalLines(db.connection());
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.VerwijderNota(invoice, name); }));
    // A fully paid invoice has nothing open, so deleting it writes no journal lines.
    QCOMPARE(JournalLines(db.connection()), before);
    // The invoice and each table tied to it are emptied, including its payments in NOTABET.
    for (const char *table : {"NOTA", "NOTAREG", "KENMERK", "NOTABET"})
        QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    // The payment reference is free again.
    Invoice next = makeInvoice(db.connection(), invoiceOf("10.00"));
    // Adding the same reference to a new invoice succeeds, which needs the old KENMERK row to be
    // gone.
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_KENMERK_ADD(?, '1234567890123456')", {next.notaRecId}));
}

void TestPosting::mayDeleteOnlyUnpaidOrFullyPaid_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("bookkeeping");
    QTest::addColumn<bool>("may");
    // Unpaid or fully paid invoices may be deleted. A partly paid one may be deleted only when
    // bookkeeping is off.
    QTest::newRow("nothing paid") << "10.00"
                                  << "0.00" << true << true;
    QTest::newRow("fully paid") << "10.00"
                                << "10.00" << true << true;
    QTest::newRow("partly paid") << "10.00"
                                 << "4.00" << true << false;
    QTest::newRow("partly paid without bookkeeping") << "10.00"
                                                     << "4.00" << false << true;
}

void TestPosting::mayDeleteOnlyUnpaidOrFullyPaid()
{
    QFETCH(QString, total);
    QFETCH(QString, paid);
    QFETCH(bool, bookkeeping);
    QFETCH(bool, may);
    Invoice invoice;
    invoice.notaBedr = Money::parse(total).value();
    invoice.betaald = Money::parse(paid).value();
    QCOMPARE(MagNotaVerwijderen(invoice, bookkeeping), may);
}

void TestPosting::switchedOffBookkeepingStillRecordsPayments()
{
    BookkeepingDatabase db;
    BookkeepingSettings off = ReadBookkeepingSettings();
    off.bookkeepingOn = false;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("30.00"));
    // The receipt has no account at all. With bookkeepingOn false the payment is still recorded,
    // but the invoice stays unposted and no lines are written.
    QVERIFY(inTransaction(
        db.connection(),
        [&](InvoicePosting &posting) { return posting.BetaalNota(invoice, receiptOf("30.00", QString()), name); },
        off));
    const Invoice stored = reread(db.connection(), invoice);
    QCOMPARE(stored.betaald.toString(), QStringLiteral("30.00"));
    QVERIFY(!stored.geboekt);
    QCOMPARE(JournalLines(db.connection()), QStringList());
}

void TestPosting::invoiceLineReferencesReadOnlyMemberColumns_data()
{
    QTest::addColumn<QString>("refveld");
    QTest::addColumn<QString>("reference");
    // The reference column is matched in any letter case ("lidnr"). LIDNR's leading blanks are
    // trimmed, and VOLLENAAM joins initials, infix and surname. An unknown column or statement
    // text gives an empty reference.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("full name") << "VOLLENAAM"
                               << "P. de Vries";
    QTest::newRow("member column") << "lidnr"
                                   << "77";
    QTest::newRow("no column") << "GEHEIM"
                               << "";
    QTest::newRow("statement text") << "NAAM FROM RDB$DATABASE --"
                                    << "";
}

void TestPosting::invoiceLineReferencesReadOnlyMemberColumns()
{
    QFETCH(QString, refveld);
    QFETCH(QString, reference);
    BookkeepingDatabase db;
    QVERIFY(RunStatement(db.connection(), "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, TUSSENVOEGSEL) "
                                          "VALUES (4321, '        77', 'Vries', 'P.', 'de')"));
    QCOMPARE(InvoiceLineReference(db.connection(), refveld, "4321"), reference);
    // A record id carrying extra statement text yields an empty reference.
    QCOMPARE(InvoiceLineReference(db.connection(), refveld, "4321 OR 1=1"), QString());
    // Through the dataset of invoice lines.
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("10.00"));
    // Only the first ten characters of refveld are passed to the invoice line, and the dataset
    // must still give the same reference as the direct call.
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_NOTAREGEL_ADD(?, 10, 'Regel', ?, '4321', '')",
                         {invoice.notaRecId, refveld.left(10)}));
    TdmBoekhouding module;
    QVERIFY(module.NotaRegels.open());
    QCOMPARE(module.NotaRegels.value("Referentie").toString(), reference);
}

void TestPosting::dataModuleShowsFailuresAndWritesNothing()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding module;
    QVERIFY(module.Nota.open());
    // Failures surface through the prompter: an unknown account shows one message naming the
    // account and makes no invoice.
    QVERIFY(!module.MaakNota(invoiceOf("10.00", "777"), false, false));
    QCOMPARE(prompter.lastText(), QStringLiteral("Rekeningnummer 777 bestaat niet in het grootboek."));
    QVERIFY(module.MaakNota(invoiceOf("10.00"), false, false));
    QCOMPARE(module.Nota.recordCount(), 1);
    // After a successful MaakNota the current Nota record is the invoice just made.
    QCOMPARE(module.Nota.value("NOTA_RECID").toString(), module.LaatsteNotaId());
    // A partly paid invoice may not be deleted.
    QVERIFY(module.BetaalNota(receiptOf("4.00"), name, false));
    prompter.clear();
    // Paying 4.00 of 10.00 leaves the invoice partly paid, so the check refuses and shows exactly
    // one stored message.
    QVERIFY(!module.MagNotaVerwijderen(true));
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("NONOTADEL")});
}

void TestPosting::dataModulePaysTheCurrentInvoice()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding module;
    QVERIFY(module.Nota.open());
    // Pay, reverse and delete all act on the current Nota record.
    QVERIFY(module.MaakNota(invoiceOf("20.00"), true, false));
    QVERIFY(module.BetaalNota(receiptOf("20.00"), name, false));
    QCOMPARE(module.Nota.value("BETAALD").value<Money>().toString(), QStringLiteral("20.00"));
    QCOMPARE(module.Nota.value("OPENSTAAND").value<Money>().toString(), QStringLiteral("0.00"));
    QVERIFY(module.StorneerBetaling(name));
    QCOMPARE(module.Nota.value("BETAALD").value<Money>().toString(), QStringLiteral("0.00"));
    QVERIFY(module.VerwijderNota(name, false));
    QCOMPARE(module.Nota.recordCount(), 0);
    // No step prompted anything.
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(LedgerProblems(db.connection()), QString());
    // Debtors 130 sees a 20.00 debit from posting and another from the reversal, against a 20.00
    // credit from the payment and another from deleting the then unpaid invoice.
    QCOMPARE(AccountTotals(db.connection(), "130"), QStringLiteral("40.00/40.00"));
}

void TestPosting::longRandomSequenceKeepsTheLedgerBalanced()
{
    BookkeepingDatabase db;
    SetUpVat(db.connection());
    // A fixed seed makes the 400 steps repeat exactly on every run.
    QRandomGenerator random(20270301);
    QStringList ids;
    const QStringList revenue = {"800", "810", "820", "830"};
    const QStringList banks = {"100", "110", "120"};
    // Yields between 1 and max cents, never zero.
    const auto cents = [&random](int max) { return Money::fromCents(random.bounded(max) + 1); };
    int failures = 0;
    for (int step = 0; step < 400; ++step) {
        // An empty id list forces a new invoice. Otherwise 0 creates, 1 posts, 2–3 pay, 4 reverses
        // a payment and 5–6 delete, out of seven equal choices.
        const int action = ids.isEmpty() ? 0 : random.bounded(7);
        QString error;
        bool ok = true;
        if (action == 0) {
            NewInvoice request = invoiceOf("0.00", revenue.at(random.bounded(revenue.size())));
            // About one invoice in eight gets a zero base and one in three gets a fee.
            request.baseAmount = random.bounded(8) == 0 ? Money() : cents(50000);
            request.feeAmount = random.bounded(3) == 0 ? cents(5000) : Money();
            const Invoice made = makeInvoice(db.connection(), request);
            QVERIFY(!made.notaRecId.isEmpty());
            ids << made.notaRecId;
        } else {
            const QString id = ids.at(random.bounded(ids.size()));
            Invoice invoice = ReadInvoice(db.connection(), id, &error).value();
            const auto run = [&](const std::function<bool(InvoicePosting &)> &work) {
                return inTransaction(db.connection(), work, ReadBookkeepingSettings(), &error);
            };
            if (action == 1) {
                ok = run([&](InvoicePosting &posting) { return posting.BoekNota(invoice, name, true); });
            } else if (action <= 3) {
                // Mostly within the open amount, now and then beyond it.
                const Money open = invoice.notaBedr.isZero() ? cents(10000) : invoice.openstaand();
                Money amount = random.bounded(3) == 0 ? open : Money::fromCents(random.bounded(open.cents() + 1));
                // One payment in ten adds a cent, which overpays whenever the amount already
                // equals the open amount. Those steps are expected to fail.
                if (random.bounded(10) == 0)
                    amount += Money::fromCents(1);
                Receipt receipt{banks.at(random.bounded(banks.size())), QString(), Today(), amount,
                                QStringLiteral("/Bet")};
                ok = run([&](InvoicePosting &posting) { return posting.BetaalNota(invoice, receipt, name); });
            } else if (action == 4) {
                ok = run([&](InvoicePosting &posting) { return posting.StorneerBetaling(invoice, name); });
            } else {
                ok = run([&](InvoicePosting &posting) { return posting.VerwijderNota(invoice, name); });
                // Ids leave the list only when deletion succeeded, so later steps never pick a
                // deleted invoice.
                if (ok)
                    ids.removeAll(id);
            }
        }
        if (!ok)
            ++failures;
        const QString problems = LedgerProblems(db.connection());
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(problems)));
        // The debtors account holds exactly what posted invoices still owe.
        const Money owed = DbAmount(QueryValue(db.connection(), "SELECT COALESCE(SUM(NOTABEDR - BETAALD), 0) FROM "
                                                                "NOTA WHERE GEBOEKT <> 0"));
        // RekeningSaldo of 130 must equal the open amount summed over invoices marked geboekt,
        // after every step whether or not it failed.
        QCOMPARE(RekeningSaldo(db.connection(), "130"), owed);
        // Paid may never exceed the total or drop below zero.
        QCOMPARE(
            QueryValue(db.connection(), "SELECT COUNT(*) FROM NOTA WHERE BETAALD > NOTABEDR OR BETAALD < 0").toInt(),
            0);
    }
    // Only the deliberate overpayments failed, and the sequence did real work.
    QVERIFY(failures < 60);
    QVERIFY(JournalLines(db.connection()).size() > 300);
}

void TestPosting::trialBalanceCommandReportsBalance()
{
    BookkeepingDatabase db;
    Invoice invoice = makeInvoice(db.connection(), invoiceOf("12.34"));
    QVERIFY(
        inTransaction(db.connection(), [&](InvoicePosting &posting) { return posting.BoekNota(invoice, name, true); }));
    db.close();
    // The trial balance runs as a separate process on the database file, with an ini path under
    // the scratch folder.
    CliRun run = RunQuorixCli(TestDatabase::scratchFolder() + "/none.ini", {"trial-balance", "--database", db.path()});
    QCOMPARE(run.exitCode, 0);
    // Account 830 must show 0,00 debit, 12,34 credit and a balance of -12,34, printed with decimal
    // commas, and the last output line states that the journal balances.
    QVERIFY2(run.output.contains(QRegularExpression("830 +Overige inkomsten +0,00 +12,34 +-12,34")),
             qPrintable(run.output));
    QCOMPARE(run.output.trimmed().split(u'\n').last(), QStringLiteral("Het journaal is in evenwicht."));
    run = RunQuorixCli(TestDatabase::scratchFolder() + "/none.ini",
                       {"trial-balance", "--year", "2026", "--database", db.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.output.contains("12,34"));

    // A one-sided line written past the program.
    QVERIFY(db.reopen());
    // The stored procedure writes a debit on 110 with no counter line, bypassing InvoicePosting,
    // so the journal is out of balance by 5.
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_DEBITMUT_ADD('110', '2027-03-01', '', '', 'Los', 5, "
                                          "'D', '', 0)"));
    db.close();
    run = RunQuorixCli(TestDatabase::scratchFolder() + "/none.ini", {"trial-balance", "--database", db.path()});
    // An unbalanced journal gives exit code 1, the difference of 5,00 and the account concerned.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains("niet in evenwicht: verschil 5,00"), qPrintable(run.output));
    QVERIFY2(run.output.contains("rekening 110"), qPrintable(run.output));
}

QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
