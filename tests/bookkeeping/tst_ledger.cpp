/*
 * Qt Test cases for the bookkeeping functions that sit below the windows: validating, storing and
 * deleting accounts and VAT codes, computing and posting the totals of manual entries, and the
 * data for the journal, balance and VAT reports. Cases call the functions directly with a
 * connection and an error string, then compare the error with the stored message texts. Results
 * are read back with queries or with the fixture helpers JournalLines, AccountTotals and
 * LedgerProblems. The helpers row, entryOf and expectedMessage keep the inputs and expected texts
 * short, and today is fixed at 1 April 2027 for every case.
 */
#include "BookkeepingFixture.h"

#include "bookkeeping/LedgerMaintenance.h"
#include "bookkeeping/ManualEntry.h"
#include "bookkeeping/ReportData.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

namespace {

// debit fills the row's debit; last is its fourth amount, which acts as the credit in receipt
// entries and as the VAT in purchase entries, and defaults to 0.
EntryRow row(const char *account, const char *description, const char *debit, const char *last = "0")
{
    return {QString::fromLatin1(account), QString::fromLatin1(description), Amount(debit), Amount(last)};
}

// Every entry is dated 1 April 2027 with document M7; only topCredit is set here, so a case that
// needs a debit top amount sets topDebit afterwards.
ManualEntry entryOf(const char *basis, const char *topCredit, QList<EntryRow> rows)
{
    ManualEntry entry;
    entry.date = QDate(2027, 4, 1);
    entry.documentNumber = QStringLiteral("M7");
    entry.basisAccount = QString::fromLatin1(basis);
    entry.topCredit = Amount(topCredit);
    entry.rows = rows;
    return entry;
}

// "KEY|argument": the stored message as it is shown; empty stays empty.
QString expectedMessage(const QString &keyAndArgument)
{
    if (keyAndArgument.isEmpty())
        return QString();
    // "NotEmpty|REKNR" becomes StoredMessageText("NotEmpty", "REKNR"); a key without '|' gets an
    // empty argument.
    return StoredMessageText(keyAndArgument.section(u'|', 0, 0), keyAndArgument.section(u'|', 1));
}

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2027, 4, 1)); }
    void cleanup() { SetToday(QDate()); }

    void accountIsStoredWithoutLeadingZeros();
    void accountChecksGiveTheirMessages_data();
    void accountChecksGiveTheirMessages();
    void accountsInUseAreNotDeleted_data();
    void accountsInUseAreNotDeleted();
    void vatCodeChecksGiveTheirMessages_data();
    void vatCodeChecksGiveTheirMessages();
    void vatCodeIsInUseOnceAnInvoiceExists();

    void totalsFollowTheTopAmounts();
    void oneRowNamesItsAccountOnTheBasisLine();
    void twoRowsLeaveTheBasisLineWithoutCounterAccount();
    void purchaseInvoiceKeepsItsVatLine();
    void unknownAccountPostsNothing();

    void reportLinesCompareAccountsAsNumbers();
    void vatOverviewCountsReversalsAgainst();
};

void TestLedger::accountIsStoredWithoutLeadingZeros()
{
    BookkeepingDatabase db;
    QString error;
    // The leading space and zeros are dropped, so REKNR becomes '42' and IREKNR 42; GROEPSCD and
    // BTW_CODE read back as 0.
    AccountInput account{
        QStringLiteral(" 0042"), QStringLiteral("Sponsoring"), QStringLiteral("V"), QStringLiteral("N"), QString(), 1};
    QVERIFY2(SaveLedgerAccount(db.connection(), account, true, &error), qPrintable(error));
    QCOMPARE(QueryValue(db.connection(), "SELECT IREKNR || '|' || GROEPSCD || '|' || BTW_CODE FROM DEBIBOEK "
                                         "WHERE REKNR = '42'")
                 .toString(),
             QStringLiteral("42|0|0"));
    // Adding the same number again fails with BestaatAl; with the add flag false, a blank
    // description is refused instead.
    QVERIFY(!SaveLedgerAccount(db.connection(), account, true, &error));
    QCOMPARE(error, StoredMessageText("BestaatAl"));
    account.omschr = QStringLiteral("  ");
    QVERIFY(!SaveLedgerAccount(db.connection(), account, false, &error));
    QCOMPARE(error, QStringLiteral("Omschrijving is niet gevuld."));
}

void TestLedger::accountChecksGiveTheirMessages_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    // Each row gives a number, a group code and the expected key|argument, or empty when both
    // checks pass.
    QTest::newRow("empty number") << " "
                                  << ""
                                  << "NotEmpty|REKNR";
    QTest::newRow("letters") << "12x"
                             << ""
                             << "GetalFout|12x";
    QTest::newRow("group code no number") << "12"
                                          << "a"
                                          << "GetalFout|a";
    QTest::newRow("fine") << "012"
                          << "3" << QString();
}

void TestLedger::accountChecksGiveTheirMessages()
{
    QFETCH(QString, number);
    QFETCH(QString, group);
    QFETCH(QString, message);
    BookkeepingDatabase db;
    // The group code is checked only when the number passes, so the first failing field decides
    // the message.
    QString shown = CheckAccountNumberField(number, nullptr);
    if (shown.isEmpty())
        shown = CheckGroupCodeField(group);
    QCOMPARE(shown, expectedMessage(message));
}

void TestLedger::accountsInUseAreNotDeleted_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("deleted");
    // The blocked cases are two standard accounts (490, 820), the account of VAT code 3 inserted
    // below (400) and an account with journal lines (410); 430 has none of these uses.
    QTest::newRow("rounding account") << "490" << false;
    QTest::newRow("donation account") << "820" << false;
    QTest::newRow("VAT account of a code") << "400" << false;
    QTest::newRow("account with lines") << "410" << false;
    QTest::newRow("unused account") << "430" << true;
}

void TestLedger::accountsInUseAreNotDeleted()
{
    QFETCH(QString, account);
    QFETCH(bool, deleted);
    BookkeepingDatabase db;
    QVERIFY(RunStatement(db.connection(), "INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                                          "VALUES (3, 'Laag', 'I', 9, '400')"));
    JournalEntry entry{"410", "110", "", "Huur", "", Side::Debit, QDate(2027, 1, 1), Amount("5.00"), 0, true};
    QVERIFY(BoekMutatie(db.connection(), entry, true));
    entry.side = Side::Credit;
    QVERIFY(BoekMutatie(db.connection(), entry, true)); // saldo 0, lines remain
    QString error;
    // Only 430 is deleted with an empty error; every other account stays and the error is
    // RekNrInUse.
    QCOMPARE(DeleteLedgerAccount(db.connection(), ReadBookkeepingSettings(), account, &error), deleted);
    QCOMPARE(error, deleted ? QString() : StoredMessageText("RekNrInUse"));
    QCOMPARE(RekeningBestaat(db.connection(), account), !deleted);
}

void TestLedger::vatCodeChecksGiveTheirMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    // Code 0 is already seeded, so adding it again is an invalid code; the other rows use the free
    // code 4 and fail in turn on percentage, description or account, until the last row passes.
    QTest::newRow("existing code") << 0 << "0"
                                   << ""
                                   << "Geen"
                                   << "Invalid|BTWCode";
    QTest::newRow("negative percentage") << 4 << "-1"
                                         << "160"
                                         << "Neg"
                                         << "Invalid|Percentage";
    QTest::newRow("no number") << 4 << "abc"
                               << "160"
                               << "Neg"
                               << "Invalid|Percentage";
    QTest::newRow("no description") << 4 << "9"
                                    << "160"
                                    << " "
                                    << "NotEmpty|OMSCHRIJVING";
    QTest::newRow("percentage without account") << 4 << "9"
                                                << ""
                                                << "Laag"
                                                << "NotEmpty|REKNR";
    QTest::newRow("unknown account") << 4 << "9"
                                     << "999"
                                     << "Laag"
                                     << "ReknrFout|999";
    QTest::newRow("fine") << 4 << "9,00"
                          << "160"
                          << "Laag" << QString();
}

void TestLedger::vatCodeChecksGiveTheirMessages()
{
    QFETCH(int, code);
    QFETCH(QString, percentage);
    QFETCH(QString, account);
    QFETCH(QString, description);
    QFETCH(QString, message);
    BookkeepingDatabase db;
    QString error;
    // The inclusion flag is always "I"; only the fields from the data row vary.
    const VatCodeInput input{code, description, QStringLiteral("I"), percentage, account};
    QCOMPARE(SaveVatCode(db.connection(), input, true, &error), message.isEmpty());
    QCOMPARE(error, expectedMessage(message));
    if (message.isEmpty())
        QCOMPARE(QueryValue(db.connection(), "SELECT PERC FROM BTWCODES WHERE CODE = 4").toString().toDouble(), 9.0);
}

void TestLedger::vatCodeIsInUseOnceAnInvoiceExists()
{
    BookkeepingDatabase db;
    QString error;
    // Code 5 is added first; code 0 is refused with GeenBTW, and code 5 is refused with BTWInUse
    // while any invoice row exists, even though the inserted invoice names no VAT code.
    QVERIFY(SaveVatCode(db.connection(), {5, "Hoog", "E", "21", "160"}, true, &error));
    QVERIFY(!DeleteVatCode(db.connection(), 0, &error));
    QCOMPARE(error, StoredMessageText("GeenBTW"));
    QVERIFY(RunStatement(db.connection(), "INSERT INTO NOTA (NOTA_RECID, NOTABEDR) VALUES ('X', 1)"));
    QVERIFY(!DeleteVatCode(db.connection(), 5, &error));
    QCOMPARE(error, StoredMessageText("BTWInUse"));
    QVERIFY(RunStatement(db.connection(), "DELETE FROM NOTA"));
    QVERIFY2(DeleteVatCode(db.connection(), 5, &error), qPrintable(error));
}

void TestLedger::totalsFollowTheTopAmounts()
{
    // A top credit of 100 on bank 110 against debits of 60 and 40 gives totals of 100/100 and a
    // difference of 0, so the entry is complete.
    ManualEntry entry = entryOf("110", "100.00", {row("400", "Huur", "60.00"), row("410", "Zaal", "40.00")});
    EntryTotals totals = ComputeEntryTotals(entry);
    QCOMPARE(EntryTotalsText(totals, false), QStringLiteral("Debet: 100,00       Credit: 100,00       Verschil: 0,00"));
    QVERIFY(EntryIsComplete(entry));
    entry.rows[1].debit = Amount("30.00");
    // With the second debit at 30, debit 90 against credit 100 gives -10.00 (debit minus credit),
    // and the entry is incomplete.
    QCOMPARE(ComputeEntryTotals(entry).difference.toString(), QStringLiteral("-10.00"));
    QVERIFY(!EntryIsComplete(entry));
    entry.rows[1] = row("", "Zaal", "40.00");
    QVERIFY(!EntryIsComplete(entry)); // an amount without an account
}

void TestLedger::oneRowNamesItsAccountOnTheBasisLine()
{
    BookkeepingDatabase db;
    QString error;
    // With a single row, the credit line on 110 carries 400 as its counter account, just as the
    // row's line carries 110.
    QVERIFY2(PostManualEntry(db.connection(), ReadBookkeepingSettings(),
                             entryOf("110", "75.00", {row("400", "Drukwerk", "75.00")}), &error),
             qPrintable(error));
    QCOMPARE(JournalLines(db.connection()),
             (QStringList{"400|D|75.00|110|Drukwerk|M7|", "110|K|75.00|400|Drukwerk|M7|"}));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestLedger::twoRowsLeaveTheBasisLineWithoutCounterAccount()
{
    BookkeepingDatabase db;
    QString error;
    // A receipt: money in on the bank, spread over two revenue accounts.
    ManualEntry entry = entryOf("110", "0", {row("830", "Kantine", "0", "30.00"), row("820", "Gift", "0", "20.00")});
    // A top debit of 50 on the bank against credits of 30 and 20; with two rows the basis line
    // gets no counter account and takes the first row's description.
    entry.topDebit = Amount("50.00");
    QVERIFY2(PostManualEntry(db.connection(), ReadBookkeepingSettings(), entry, &error), qPrintable(error));
    QCOMPARE(JournalLines(db.connection()),
             (QStringList{"830|K|30.00|110|Kantine|M7|", "820|K|20.00|110|Gift|M7|", "110|D|50.00||Kantine|M7|"}));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestLedger::purchaseInvoiceKeepsItsVatLine()
{
    BookkeepingDatabase db;
    // The creditor is registered first; the stored invoice header takes its place, Zwolle, from
    // it.
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_CREDITR_ADD('Drukkerij Vos', 'Zwolle', 'P1234567', "
                                          "'', '', '')"));
    // The top credit of 133.10 on creditors account 140 equals 100 + 21 VAT + 10 + 2.10 VAT, so
    // debits of 110 plus a 23.10 VAT line on 150 balance it.
    ManualEntry entry = entryOf("140", "133.10",
                                {row("400", "Drukwerk", "100.00", "21.00"), row("410", "Enveloppen", "10.00", "0"),
                                 row("430", "Alleen btw", "0", "2.10")});
    entry.mode = EntryMode::Inkoopfacturen;
    entry.vatColumn = true;
    entry.creditorName = QStringLiteral("Drukkerij Vos");
    entry.invoiceNumber = QStringLiteral("F2027-11");
    QString error;
    QVERIFY2(PostManualEntry(db.connection(), ReadBookkeepingSettings(), entry, &error), qPrintable(error));
    // The row with only VAT books nothing on its own account; the VAT line
    // takes the side and the description of the last row booked.
    QCOMPARE(JournalLines(db.connection()),
             (QStringList{"400|D|100.00|140|Drukwerk|M7|F2027-11", "410|D|10.00|140|Enveloppen|M7|F2027-11",
                          "150|D|23.10|140|Enveloppen|M7|F2027-11", "140|K|133.10||Drukwerk|M7|F2027-11"}));
    // CREDDETL gets one row for each entry row, the VAT-only row included, and their amounts add
    // up to the invoice total of 133.10.
    QCOMPARE(QueryValue(db.connection(), "SELECT NAAM || '|' || KENMERK || '|' || PLAATS FROM CREDNOTA").toString(),
             QStringLiteral("Drukkerij Vos|F2027-11|Zwolle"));
    QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM CREDDETL").toInt(), 3);
    QCOMPARE(DbAmount(QueryValue(db.connection(), "SELECT SUM(BEDRAG) FROM CREDDETL")).toString(),
             QStringLiteral("133.10"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestLedger::unknownAccountPostsNothing()
{
    BookkeepingDatabase db;
    QString error;
    // The second row names the unknown account 999, so posting fails with an error naming it and
    // writes nothing, not even the valid line on 400.
    QVERIFY(!PostManualEntry(db.connection(), ReadBookkeepingSettings(),
                             entryOf("110", "75.00", {row("400", "A", "25.00"), row("999", "B", "50.00")}), &error));
    QVERIFY2(error.contains("999"), qPrintable(error));
    QCOMPARE(JournalLines(db.connection()), QStringList());
    QCOMPARE(LedgerProblems(db.connection()), QString());
    QCOMPARE(AccountTotals(db.connection(), "400"), QStringLiteral("0.00/0.00"));
}

void TestLedger::reportLinesCompareAccountsAsNumbers()
{
    BookkeepingDatabase db;
    QString error;
    // Account 1000 is added because, compared as text, '1000' would fall between '100' and '999';
    // the numeric range must keep 120 and 800 and leave out 1000.
    QVERIFY(SaveLedgerAccount(db.connection(), {"1000", "Reserve", "B", "N", "", 0}, true, &error));
    for (const char *account : {"120", "1000", "800"}) {
        JournalEntry entry{account, "", "", "Regel", "", Side::Debit, QDate(2027, 2, 1), Amount("1.00"), 0, false};
        QVERIFY(BoekMutatie(db.connection(), entry, true));
    }
    // This 2028 line falls outside the reporting period and must not be listed.
    JournalEntry late{"120", "", "", "Later", "", Side::Debit, QDate(2028, 1, 1), Amount("1.00"), 0, false};
    QVERIFY(BoekMutatie(db.connection(), late, true));
    QStringList accounts;
    for (const JournalReportLine &line :
         JournalReportLines(db.connection(), 100, 999, QDate(2027, 1, 1), QDate(2027, 12, 31)))
        accounts << line.account;
    QCOMPARE(accounts, (QStringList{"120", "800"}));
    QCOMPARE(JournalReportSubtitle(QDate(2027, 1, 1), QDate(2027, 12, 31)),
             QStringLiteral("Alle mutaties van 01-01-2027 t/m 31-12-2027"));
    QCOMPARE(BalanceRows(db.connection(), "B", true).size(), 2); // 120 and 1000 moved
}

void TestLedger::vatOverviewCountsReversalsAgainst()
{
    BookkeepingDatabase db;
    // SetUpVat gives 800 code 1 (21 % on top) and makes 160 the VAT account.
    SetUpVat(db.connection());
    const QDate day(2027, 3, 1);
    // In March there is a 100 sale on 800 with 21 VAT, a 40 reversal with 8.40 VAT, and 5.25
    // purchase VAT on 150; the May line lies outside the period.
    const QList<JournalEntry> entries = {
        {"800", "130", "", "Nota", "", Side::Credit, day, Amount("100.00"), 1, false},
        {"160", "130", "", "Btw", "", Side::Credit, day, Amount("21.00"), 0, false},
        {"800", "130", "", "Terug", "", Side::Debit, day, Amount("40.00"), 1, false},
        {"160", "130", "", "Terug", "", Side::Debit, day, Amount("8.40"), 0, false},
        {"150", "140", "", "Inkoop", "", Side::Debit, day, Amount("5.25"), 0, false},
        {"800", "130", "", "Buiten", "", Side::Credit, QDate(2027, 5, 1), Amount("999.00"), 1, false}};
    for (const JournalEntry &entry : entries)
        QVERIFY(BoekMutatie(db.connection(), entry, true));
    const QList<VatOverviewRow> rows =
        VatOverview(db.connection(), ReadBookkeepingSettings(), QDate(2027, 3, 1), QDate(2027, 3, 31));
    QCOMPARE(rows.size(), 3);
    // The reversal counts against the sale on code 1's row: base 100 - 40 = 60 and VAT 21 - 8.40 =
    // 12.60.
    QCOMPARE(rows.at(1).grondslag.toString(), QStringLiteral("60.00"));
    QCOMPARE(rows.at(1).btwOmzet.toString(), QStringLiteral("12.60"));
    QCOMPARE(rows.at(2).btwKosten.toString(), QStringLiteral("5.25"));
    QCOMPARE(rows.at(0).grondslag.toString(), QStringLiteral("0.00"));
}

QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
