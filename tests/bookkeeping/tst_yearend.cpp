/*
 * Tests the year-end close, the ledger consistency check and repair, the full reset, and the
 * depreciation routines, each against a fresh BookkeepingDatabase. The helpers at the top post
 * fixture bookings through the normal journal writer, insert invoices directly, and read counts
 * and opening lines back. Each year-end test books one fixture year and then calls SluitBoekjaar
 * with a closing date and a backup path. It then checks the journal, balances, invoices and backup
 * file, whether the close succeeds or is refused. The CLI tests close the database first so that
 * RunQuorixCli can open the same file in its own process.
 */
#include "BookkeepingFixture.h"
#include "CliRunner.h"

#include "bookkeeping/Consistency.h"
#include "bookkeeping/Depreciation.h"
#include "bookkeeping/YearEnd.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A pair of journal lines through the one writer.
bool book(Connection &connection, const QString &account, const QString &counter, const char *amount, const QDate &date,
          const QString &description = QStringLiteral("Boeking"))
{
    JournalEntry entry;
    entry.account = account;
    entry.counterAccount = counter;
    entry.description = description;
    // Debit side with bothSides set means the account is debited and the counter account credited,
    // so each call adds two journal lines; three fixture bookings therefore give the six lines the
    // refusal tests count.
    entry.side = Side::Debit;
    entry.date = date;
    entry.amount = Amount(amount);
    entry.bothSides = true;
    QString error;
    const bool ok = BoekMutatie(connection, entry, true, &error);
    // The caller only sees false from QVERIFY, so the writer's error text is printed here to show
    // why a booking failed.
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// An invoice of amount with paid already received (written directly: the
// year end only looks at the amounts).
bool addInvoice(Connection &connection, const QString &id, const char *amount, const char *paid)
{
    // Values are bound as parameters, and amounts go in as the decimal text given by the caller.
    // The year-end tests vary only BETAALD against NOTABEDR: equal means settled, lower means
    // open, and both zero is the donation case.
    return RunStatement(connection,
                        QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTAOMSCHR, NOTABEDR, BETAALD, "
                                       "NOTADATUM, GEBOEKT) VALUES (?, '1', 'Contributie', ?, ?, '2025-02-01', -1)"),
                        {id, QString::fromLatin1(amount), QString::fromLatin1(paid)});
}

int count(Connection &connection, const QString &sql)
{
    // Only meant for single-value queries such as COUNT(*); the first value of the result is read
    // as an int.
    return QueryValue(connection, sql).toInt();
}

QStringList openingLines(Connection &connection)
{
    QStringList lines;
    // Keeps the lines whose text holds "beginbalans" in any case, which matches both the
    // "Beginbalans" line and the "Resultaat beginbalans" line the year end writes.
    for (const QString &line : JournalLines(connection))
        if (line.contains(QStringLiteral("beginbalans"), Qt::CaseInsensitive) ||
            line.contains(QStringLiteral("Beginbalans")))
            lines << line;
    return lines;
}

// The fixture year: contributions 500 in, rent 200 out, and a line of
// the next year that the year end must keep.
void bookFixtureYear(Connection &connection)
{
    // Worked numbers: the 2025 result is 500 - 200 = 300, the bank ends 2025 at 300 and stands at
    // 400 once the 2026 line is counted.
    QVERIFY(book(connection, "110", "800", "500.00", QDate(2025, 3, 1), "Contributie"));
    QVERIFY(book(connection, "410", "110", "200.00", QDate(2025, 4, 1), "Huur"));
    QVERIFY(book(connection, "110", "800", "100.00", QDate(2026, 1, 10), "Contributie 2026"));
}

} // namespace

// Runs as one QtTest executable. Each slot builds its own database, and the only state the slots
// share is the backup folder and the fixed "today".
class TestYearEnd : public QObject
{
    Q_OBJECT

private slots:
    // Fixes today's date for every slot so that defaults derived from the current date give the
    // same answers on each run.
    void initTestCase() { SetToday(QDate(2026, 2, 1)); }

    void consistencyCheckMarksDifferences();
    void repairMakesTotalsEqualLines();
    void ledgerCheckCommand();

    void yearEndOpensTheNewYear();
    void yearEndDeletesSettledInvoices();
    void yearEndFailureLeavesTheYearUntouched();
    void yearEndRefusesWithoutEquityAccount();
    void yearEndRefusesUnbalancedTotals();
    void yearEndCommand();
    void resetMakesBackupFirst();

    void depreciationTerm_data();
    void depreciationTerm();
    void depreciationBookedOncePerYear();
    void depreciationRefusesBadRecords_data();
    void depreciationRefusesBadRecords();
    void depreciationWriteOffBookValue();

private:
    // Lives as long as the test object, so backups from all slots land in one temporary folder.
    // Each slot passes a different name so that file-existence checks cannot see another slot's
    // backup.
    QTemporaryDir backups;
    // Builds "<folder>/<name>.fbk", the path handed to the year end and the reset as their backup
    // target.
    QString backupFile(const QString &name) const { return backups.path() + u'/' + name + QStringLiteral(".fbk"); }
};

// A correct booking gives no errors. Two tampered totals rows are then flagged: one whose debit
// total differs from its lines, and one that has totals but no lines at all.
void TestYearEnd::consistencyCheckMarksDifferences()
{
    BookkeepingDatabase db;
    QVERIFY(book(db.connection(), "110", "800", "25.00", QDate(2026, 1, 5)));
    QString error;
    auto rows = ConsistentieControle(db.connection(), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(ConsistencyErrorCount(*rows), 0);

    // 0,01 too much on the debit of the bank; totals on an account without lines.
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET DEBET = DEBET + 0.01 WHERE REKNR = '110'"));
    // Account 420 has no lines in this database, so any nonzero total on it must be flagged as
    // "geen mutaties".
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET KREDIT = 40 WHERE REKNR = '420'"));
    rows = ConsistentieControle(db.connection(), &error);
    QVERIFY(rows);
    QStringList marked;
    for (const ConsistencyRow &row : *rows)
        if (row.error)
            marked << row.account;
    // Findings come in account order, which is why the bank's finding is at index 0 and 420's at
    // index 1.
    QCOMPARE(marked, QStringList({"110", "420"}));
    const QStringList findings = ConsistencyFindings(*rows);
    QCOMPARE(findings.size(), 2);
    // The finding shows both sides in comma-decimal form: the stored total 25,01 against the 25,00
    // summed from the lines.
    QVERIFY2(findings.at(0).contains("debet 25,01") && findings.at(0).contains("mutaties debet 25,00"),
             qPrintable(findings.at(0)));
    QVERIFY2(findings.at(1).contains("geen mutaties"), qPrintable(findings.at(1)));
}

void TestYearEnd::repairMakesTotalsEqualLines()
{
    BookkeepingDatabase db;
    QVERIFY(book(db.connection(), "110", "800", "25.00", QDate(2026, 1, 5)));
    // Both totals of 800 are corrupted; its only line is the 25.00 credit from the booking above.
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET DEBET = 99, KREDIT = 3 WHERE REKNR = '800'"));
    QString error;
    auto rows = ConsistentieControle(db.connection(), &error);
    QVERIFY(rows);
    QCOMPARE(ConsistencyErrorCount(*rows), 1);
    // The repair marks the rows it was given as fixed, which is why the same rows then count zero
    // errors without a new check.
    QVERIFY2(HerstelGrootboekSaldi(db.connection(), *rows, &error), qPrintable(error));
    QCOMPARE(ConsistencyErrorCount(*rows), 0);
    // AccountTotals reads "debit/credit", so the repair rebuilt 800's totals from its lines: 0
    // debit and the 25.00 credit.
    QCOMPARE(AccountTotals(db.connection(), "800"), QStringLiteral("0.00/25.00"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestYearEnd::ledgerCheckCommand()
{
    BookkeepingDatabase db;
    QVERIFY(book(db.connection(), "110", "800", "25.00", QDate(2026, 1, 5)));
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET KREDIT = 40 WHERE REKNR = '420'"));
    // The connection is closed so that the CLI, running as a separate process, can open the same
    // database file.
    db.close();
    const QString ini = TestDatabase::scratchFolder() + "/none.ini";
    CliRun run = RunQuorixCli(ini, {"ledger-check", "--database", db.path()});
    // Exit code 1 signals findings. One output line is expected because only account 420 is out of
    // line.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output.trimmed().split(u'\n').size(), 1);
    QVERIFY2(run.output.contains("Rekening 420"), qPrintable(run.output));
    // With --repair the command fixes the totals and exits 0; a plain check afterwards must then
    // report no errors.
    run = RunQuorixCli(ini, {"ledger-check", "--repair", "--database", db.path()});
    QCOMPARE(run.exitCode, 0);
    run = RunQuorixCli(ini, {"ledger-check", "--database", db.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains("Geen fouten"), qPrintable(run.output));
}

// Closes 2025 with one line already dated 2026. Everything of 2025 must go, the balance carries
// over through opening lines, and the result lands on 190.
void TestYearEnd::yearEndOpensTheNewYear()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    // Taken before the close to show that the bank balance, which includes the 2026 line, does not
    // move.
    const Money bankBefore = RekeningSaldo(db.connection(), "110");
    YearEndOptions options;
    options.closingDate = QDate(2025, 12, 31);
    options.backupFile = backupFile("opens");
    const YearEndResult result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(QFileInfo::exists(result.backupFile));
    // The result is 500 contributions minus 200 rent = 300.
    QCOMPARE(result.result, Amount("300.00"));

    // Nothing of 2025 is left; the opening lines are dated the next day.
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM DEBIMUT WHERE MUTDATUM <= '2025-12-31'"), 0);
    // Bank 110 opens 2026 with its 2025 balance of 300 on the debit side, and 190 receives the 300
    // result on the credit side, so the opening booking balances.
    QCOMPARE(openingLines(db.connection()),
             QStringList({"110|D|300.00||Beginbalans||", "190|K|300.00||Resultaat beginbalans||"}));
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM DEBIMUT WHERE MUTDATUM = '2026-01-01'"), 2);
    // The line of 2026 stays; the balance accounts keep their balance, the
    // profit-and-loss accounts start again with what 2026 brought.
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM DEBIMUT WHERE MUTDATUM = '2026-01-10'"), 2);
    // 300 opening plus the 100 of 2026 gives the 400 the bank had before.
    QCOMPARE(RekeningSaldo(db.connection(), "110"), bankBefore);
    // 800 keeps only the 100 credit of 2026, and 410 had no 2026 lines, so it drops to zero.
    QCOMPARE(RekeningSaldo(db.connection(), "800"), Amount("-100.00"));
    QCOMPARE(RekeningSaldo(db.connection(), "410"), Money());
    // A negative balance here is the 300 credit of the result booked on 1 January.
    QCOMPARE(RekeningSaldo(db.connection(), "190"), Amount("-300.00"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
    QString error;
    // The trial balance of the new year must balance after the close.
    const auto balance = ComputeTrialBalance(db.connection(), 2026, &error);
    QVERIFY(balance && balance->balances());
}

// Fully paid sales invoices and paid purchase invoices with their detail lines are deleted. Open
// invoices are kept, and zero-amount donation invoices are kept unless the option is set.
void TestYearEnd::yearEndDeletesSettledInvoices()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    // PAID is fully paid (50 of 50) and must go; OPEN has 20 of 50 paid and must stay.
    QVERIFY(addInvoice(db.connection(), "PAID", "50.00", "50.00"));
    QVERIFY(addInvoice(db.connection(), "OPEN", "50.00", "20.00"));
    // A zero invoice with nothing paid, kept in the first run because
    // includeUnusedDonationInvoices defaults off.
    QVERIFY(addInvoice(db.connection(), "DONATION", "0.00", "0.00"));
    // Purchase invoice F1 has BETAALD -1 and a detail line, and is expected to go with that line;
    // F2 has BETAALD 0 and is expected to stay.
    QVERIFY(RunStatement(db.connection(), "INSERT INTO CREDITR (RECORDID, NAAM) VALUES (1, 'Drukkerij')"));
    QVERIFY(RunStatement(db.connection(), "INSERT INTO CREDNOTA (FACTUURID, RECORDID, BEDRAG, BETAALD) VALUES "
                                          "('F1', 1, 10, -1)"));
    QVERIFY(
        RunStatement(db.connection(), "INSERT INTO CREDDETL (CREDDETL_ID, FACTUURID, BEDRAG) VALUES (1, 'F1', 10)"));
    QVERIFY(RunStatement(db.connection(), "INSERT INTO CREDNOTA (FACTUURID, RECORDID, BEDRAG, BETAALD) VALUES "
                                          "('F2', 1, 10, 0)"));
    YearEndOptions options;
    options.closingDate = QDate(2025, 12, 31);
    options.backupFile = backupFile("invoices");
    YearEndResult result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    // One sales invoice (PAID) and one purchase invoice (F1) were deleted; the CREDDETL count
    // below shows F1's detail went with it.
    QCOMPARE(result.invoicesDeleted, 1);
    QCOMPARE(result.purchaseInvoicesDeleted, 1);
    QCOMPARE(
        QueryValue(db.connection(), "SELECT LIST(NOTA_RECID) FROM (SELECT NOTA_RECID FROM NOTA ORDER BY 1)").toString(),
        QStringLiteral("DONATION,OPEN"));
    QCOMPARE(QueryValue(db.connection(), "SELECT LIST(FACTUURID) FROM CREDNOTA").toString(), QStringLiteral("F2"));
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM CREDDETL"), 0);

    // The same closing date is run a second time with the donation option on and a new backup
    // name; only DONATION is left to delete.
    options.includeUnusedDonationInvoices = true;
    options.backupFile = backupFile("donations");
    result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(QueryValue(db.connection(), "SELECT LIST(NOTA_RECID) FROM NOTA").toString(), QStringLiteral("OPEN"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestYearEnd::yearEndFailureLeavesTheYearUntouched()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    QVERIFY(addInvoice(db.connection(), "PAID", "50.00", "50.00"));
    // The last step fails: booking the result.
    QVERIFY(RunStatement(db.connection(), "CREATE EXCEPTION E_TEST 'stop'"));
    QVERIFY(RunStatement(db.connection(), "CREATE TRIGGER T_TEST FOR DEBIMUT BEFORE INSERT AS BEGIN "
                                          "IF (NEW.MUTOMSCHR = 'Resultaat beginbalans') THEN EXCEPTION E_TEST; END"));
    const QStringList before = JournalLines(db.connection());
    const QString bank = AccountTotals(db.connection(), "110");
    YearEndOptions options;
    options.closingDate = QDate(2025, 12, 31);
    options.backupFile = backupFile("failure");
    const YearEndResult result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY(!result.ok);
    // The error must say nothing was changed and carry the database's own message, "stop".
    QVERIFY2(result.error.contains("niets veranderd") && result.error.contains("stop"), qPrintable(result.error));
    // Journal, bank totals and the PAID invoice are all as before, so every earlier step was
    // undone along with the failing one.
    QCOMPARE(JournalLines(db.connection()), before);
    QCOMPARE(AccountTotals(db.connection(), "110"), bank);
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM NOTA"), 1);
    // The backup was made before anything changed.
    QVERIFY(QFileInfo::exists(result.backupFile));
}

// Points the equity standard account at 191 before the close. The close must then refuse with an
// error naming "Eigen vermogen", before any backup or change.
void TestYearEnd::yearEndRefusesWithoutEquityAccount()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    QVERIFY(WriteStandardAccount(StandardAccount::EigenVermogen, "191"));
    YearEndOptions options;
    options.closingDate = QDate(2025, 12, 31);
    options.backupFile = backupFile("equity");
    const YearEndResult result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("Eigen vermogen"), qPrintable(result.error));
    // The refusal comes before the backup step, so no file exists at the requested path.
    QVERIFY(!QFileInfo::exists(options.backupFile));
    // Still the six fixture lines: nothing was removed or added.
    QCOMPARE(JournalLines(db.connection()).size(), 6);
}

void TestYearEnd::yearEndRefusesUnbalancedTotals()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    // Seven is added to 100's debit total without a line, so the totals no longer match the
    // journal. The close must stop with an error pointing at the consistency check.
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET DEBET = DEBET + 7 WHERE REKNR = '100'"));
    YearEndOptions options;
    options.closingDate = QDate(2025, 12, 31);
    options.backupFile = backupFile("unbalanced");
    const YearEndResult result = SluitBoekjaar(db.connection(), ReadBookkeepingSettings(), options);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("consistentiecontrole"), qPrintable(result.error));
    QCOMPARE(JournalLines(db.connection()).size(), 6);
}

void TestYearEnd::yearEndCommand()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    db.close();
    const QString ini = TestDatabase::scratchFolder() + "/none.ini";
    // Exit code 2 is expected when --year is missing.
    CliRun run = RunQuorixCli(ini, {"year-end", "--database", db.path()});
    QCOMPARE(run.exitCode, 2);
    // --year 2025 closes that year into the given backup. The output reports the 300,00 result and
    // whether the 2026 trial balance balances.
    run = RunQuorixCli(ini, {"year-end", "--year", "2025", "--backup", backupFile("cli"), "--database", db.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    QVERIFY2(run.output.contains("resultaat 300,00"), qPrintable(run.output));
    QVERIFY2(run.output.contains("proefbalans van 2026 is in evenwicht"), qPrintable(run.output));
    QVERIFY(QFileInfo::exists(backupFile("cli")));
    run = RunQuorixCli(ini, {"ledger-check", "--database", db.path()});
    QCOMPARE(run.exitCode, 0);
}

// An empty backup path refuses the reset with nothing changed. With a path, the backup is written
// and then journal, invoices and totals are cleared.
void TestYearEnd::resetMakesBackupFirst()
{
    BookkeepingDatabase db;
    bookFixtureYear(db.connection());
    QVERIFY(addInvoice(db.connection(), "OPEN", "50.00", "20.00"));
    // Without a backup folder nothing happens.
    ResetResult result = BoekhoudingOpNul(db.connection(), QString());
    QVERIFY(!result.ok);
    QCOMPARE(JournalLines(db.connection()).size(), 6);
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM NOTA"), 1);
    result = BoekhoudingOpNul(db.connection(), backupFile("reset"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(QFileInfo::exists(backupFile("reset")));
    QCOMPARE(JournalLines(db.connection()).size(), 0);
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM NOTA"), 0);
    // Every totals row is zeroed, while the count below shows the rows themselves (more than ten)
    // stay.
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM DEBIBOEK WHERE DEBET <> 0 OR KREDIT <> 0"), 0);
    QVERIFY(count(db.connection(), "SELECT COUNT(*) FROM DEBIBOEK") > 10);
}

// Each row gives price, residual value, number of terms, already booked total and year, then
// whether a term is computed and the term expected. The test sets firstYear 2025 and presets
// currentTerm to 12.00.
void TestYearEnd::depreciationTerm_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("residual");
    QTest::addColumn<int>("terms");
    QTest::addColumn<QString>("booked");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<QString>("term");
    // (1000 - 100) / 3 = 300.
    QTest::newRow("first term") << "1000.00"
                                << "100.00" << 3 << "0.00" << 2026 << true << "300.00";
    // 100 / 3 = 33.333…, rounded to two decimals gives 33.33.
    QTest::newRow("rounded half to even") << "100.00"
                                          << "0.00" << 3 << "0.00" << 2026 << true << "33.33";
    QTest::newRow("capped at what is left") << "1000.00"
                                            << "100.00" << 3 << "800.00" << 2026 << true << "100.00";
    // 800 of the 900 to write off is booked, so the term is cut from 300 to the 100 left.
    QTest::newRow("all written off") << "1000.00"
                                     << "100.00" << 3 << "900.00" << 2026 << true << "0.00";
    // 950 booked is already past the 900 allowed; the term is 0.00, not -50.
    QTest::newRow("never negative") << "1000.00"
                                    << "100.00" << 3 << "950.00" << 2026 << true << "0.00";
    // 2024 is before firstYear 2025, so nothing is computed and the preset 12.00 must stay
    // untouched.
    QTest::newRow("before the first year") << "1000.00"
                                           << "100.00" << 3 << "0.00" << 2024 << false << "12.00";
}

void TestYearEnd::depreciationTerm()
{
    QFETCH(QString, price);
    QFETCH(QString, residual);
    QFETCH(int, terms);
    QFETCH(QString, booked);
    QFETCH(int, year);
    QFETCH(bool, computed);
    QFETCH(QString, term);
    Depreciation record;
    record.price = *Money::parse(price);
    record.residualValue = *Money::parse(residual);
    record.terms = terms;
    record.totalBooked = *Money::parse(booked);
    record.firstYear = 2025;
    // The preset shows whether BerekenTermijn wrote the term: it must survive only in the row
    // where false is returned.
    record.currentTerm = Amount("12.00");
    QCOMPARE(BerekenTermijn(record, year), computed);
    QCOMPARE(record.currentTerm, *Money::parse(term));
}

void TestYearEnd::depreciationBookedOncePerYear()
{
    BookkeepingDatabase db;
    // The record starts in 2024, so the 2024–2026 loop books its three terms.
    Depreciation record = NewDepreciation(db.connection(), 2024);
    record.description = "Grasmaaier";
    record.price = Amount("1000.00");
    record.residualValue = Amount("100.00");
    record.terms = 3;
    record.depreciationAccount = "400";
    record.counterAccount = "100";
    QString error;
    QVERIFY2(BewaarAfschrijving(db.connection(), record, &error), qPrintable(error));
    QVERIFY(record.id > 0);
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    // Each year computes 300 and books it. A second booking in the same year is refused with the
    // "AlGeboekt" message and writes no journal line.
    for (int year : {2024, 2025, 2026}) {
        QVERIFY(BerekenTermijn(record, year));
        QCOMPARE(record.currentTerm, Amount("300.00"));
        QVERIFY2(BewaarAfschrijving(db.connection(), record, &error), qPrintable(error));
        QVERIFY2(BoekAfschrijving(db.connection(), settings, record, DepreciationBooking::CurrentTerm, year,
                                  QDate(year, 12, 31), &error),
                 qPrintable(error));
        // A second booking in the same year is refused and writes nothing.
        const int lines = JournalLines(db.connection()).size();
        // The term is set again because the refused call must be refused for the year, not for an
        // empty term.
        record.currentTerm = Amount("300.00");
        QVERIFY(!BoekAfschrijving(db.connection(), settings, record, DepreciationBooking::CurrentTerm, year,
                                  QDate(year, 12, 31), &error));
        QCOMPARE(error, StoredMessageText("AlGeboekt"));
        QCOMPARE(JournalLines(db.connection()).size(), lines);
        // Cleared so that the next year's computation, not a leftover, supplies the term.
        record.currentTerm = Money();
    }
    const auto stored = ReadDepreciation(db.connection(), record.id, &error);
    QVERIFY(stored);
    QCOMPARE(stored->totalBooked, Amount("900.00"));
    // Book value is price minus booked: 1000 - 900 = 100, equal to the residual value.
    QCOMPARE(stored->bookValue(), Amount("100.00"));
    QCOMPARE(stored->lastYear, 2026);
    QCOMPARE(stored->lastTerm, Amount("300.00"));
    QCOMPARE(RekeningSaldo(db.connection(), "400"), Amount("900.00"));
    QCOMPARE(RekeningSaldo(db.connection(), "100"), Amount("-900.00"));
    // Journal line fields: the depreciation account, D for debit, the amount, the counter account,
    // the description and a tag.
    QCOMPARE(JournalLines(db.connection()).first(), QStringLiteral("400|D|300.00|100|Grasmaaier|AFSCHR.|"));
    // The fourth computation gives 0,00, and booking it is refused.
    Depreciation fourth = *stored;
    // 2027 is computed successfully but gives 0, and booking a zero term is refused with
    // "TermIsNul".
    QVERIFY(BerekenTermijn(fourth, 2027));
    QCOMPARE(fourth.currentTerm, Money());
    QVERIFY(!BoekAfschrijving(db.connection(), settings, fourth, DepreciationBooking::CurrentTerm, 2027,
                              QDate(2027, 12, 31), &error));
    QCOMPARE(error, StoredMessageText("TermIsNul"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestYearEnd::depreciationRefusesBadRecords_data()
{
    QTest::addColumn<int>("terms");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("residual");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule. Terms 0 and 100 are both refused, as are a residual above the
    // price, a negative price, an empty account and an account that does not exist. The error must
    // contain the text in the last column.
    QTest::newRow("no terms") << 0 << "100.00"
                              << "0.00"
                              << "400"
                              << "termijnen";
    QTest::newRow("100 terms") << 100 << "100.00"
                               << "0.00"
                               << "400"
                               << "termijnen";
    QTest::newRow("residual above price") << 3 << "100.00"
                                          << "150.00"
                                          << "400"
                                          << "restwaarde";
    QTest::newRow("negative price") << 3 << "-100.00"
                                    << "0.00"
                                    << "400"
                                    << "negatief";
    QTest::newRow("empty account") << 3 << "100.00"
                                   << "0.00"
                                   << ""
                                   << "REKNR";
    // An unknown account number is expected to appear in the error itself.
    QTest::newRow("unknown account") << 3 << "100.00"
                                     << "0.00"
                                     << "999"
                                     << "999";
}

void TestYearEnd::depreciationRefusesBadRecords()
{
    QFETCH(int, terms);
    QFETCH(QString, price);
    QFETCH(QString, residual);
    QFETCH(QString, account);
    QFETCH(QString, message);
    BookkeepingDatabase db;
    Depreciation record = NewDepreciation(db.connection(), 2026);
    record.description = "Computer";
    record.terms = terms;
    record.price = *Money::parse(price);
    record.residualValue = *Money::parse(residual);
    record.depreciationAccount = account;
    record.counterAccount = "100";
    QString error;
    QVERIFY(!BewaarAfschrijving(db.connection(), record, &error));
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));
    // The refused save writes no AFSCHR row.
    QCOMPARE(count(db.connection(), "SELECT COUNT(*) FROM AFSCHR"), 0);
}

// A BookValue booking writes off everything still on the books, even when a term was booked this
// year. A booking against an account that no longer exists fails and leaves the stored record as
// it was.
void TestYearEnd::depreciationWriteOffBookValue()
{
    BookkeepingDatabase db;
    Depreciation record = NewDepreciation(db.connection(), 2026);
    record.description = "Beamer";
    record.price = Amount("600.00");
    record.residualValue = Amount("60.00");
    record.terms = 4;
    // With lastYear 2026 a CurrentTerm booking would be refused; this sets up a BookValue booking
    // that must pass anyway.
    record.totalBooked = Amount("135.00");
    record.lastYear = 2026;
    record.depreciationAccount = "400";
    record.counterAccount = "100";
    QString error;
    QVERIFY2(BewaarAfschrijving(db.connection(), record, &error), qPrintable(error));
    // Not blocked by this year's booking; the whole book value goes.
    QVERIFY2(BoekAfschrijving(db.connection(), ReadBookkeepingSettings(), record, DepreciationBooking::BookValue, 2026,
                              QDate(2026, 6, 1), &error),
             qPrintable(error));
    // 600 - 135 = 465 is booked. The total reaches the full price and the residual value drops to
    // zero, so the book value is zero.
    QCOMPARE(record.totalBooked, Amount("600.00"));
    QCOMPARE(record.residualValue, Money());
    QCOMPARE(record.bookValue(), Money());
    QCOMPARE(RekeningSaldo(db.connection(), "400"), Amount("465.00"));
    // Booking into an account that has gone fails and leaves the record.
    record.totalBooked = Amount("100.00");
    // The record is stored again with 100 booked, giving a known value to compare after the
    // failure.
    QVERIFY(BewaarAfschrijving(db.connection(), record, &error));
    // Moves the stored depreciation account to 777 behind the record's back, and the record is
    // then read back with that account.
    QVERIFY(RunStatement(db.connection(), "UPDATE AFSCHR SET AFS_REKNR = '777'"));
    Depreciation stale = *ReadDepreciation(db.connection(), record.id, &error);
    QVERIFY(!BoekAfschrijving(db.connection(), ReadBookkeepingSettings(), stale, DepreciationBooking::BookValue, 2026,
                              QDate(2026, 6, 1), &error));
    QVERIFY2(error.contains("777"), qPrintable(error));
    // The failed booking left the stored total at the 100 written before it.
    QCOMPARE(ReadDepreciation(db.connection(), record.id, &error)->totalBooked, Amount("100.00"));
}

// Expands to a main that runs every private slot of TestYearEnd in declaration order.
QTEST_MAIN(TestYearEnd)
#include "tst_yearend.moc"
