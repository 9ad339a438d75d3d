// Importing a bank's payment file (VerwInfo) that pays every invoice by its
// reference, read, checked and booked in one transaction, against the raw
// insert of the same journal rows, for 5,000 and 50,000 payments.
// Run: build/bin/bench_paymentsimport   (prints Google Benchmark's table, then the ratios)

#include "RatioReporter.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Journal.h"
#include "invoicing/PaymentFileImport.h"
#include "shared/DatabaseCreator.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// These are the invoice counts, and so the payment counts in the file. They are also the Arg
// values and the run name suffixes.
constexpr int smallRun = 5000;
constexpr int bigRun = 50000;
// A payment reference is this plus the invoice's index, so index 42 gives 1000042. Both reset and
// verwInfoFile derive references this way, which makes the file's references match the KENMERK
// rows.
constexpr qint64 firstReference = 1000000;

// Invoice i costs 1250 plus (i*37) mod 10000 cents, so between 12.50 and 112.49; i = 3 gives 1361
// cents, that is 13.61. The same function feeds the invoices, the payment file and the baseline,
// so every payment equals its invoice.
Money amountOf(int i)
{
    return Money::fromCents(1250 + (i * 37) % 10000);
}

// There is one cached club per size. folder is declared before connection and members are
// destroyed in reverse order, so the connection closes before the folder holding the database file
// is removed.
struct ClubDatabase
{
    QTemporaryDir folder;
    std::unique_ptr<Connection> connection;
    // The file is built once per club and imported again in every iteration.
    QByteArray paymentFile;
    int invoices = 0;
};

// The cache is keyed by invoice count, so both benchmarks of one size share the database built on
// first use.
std::map<int, std::unique_ptr<ClubDatabase>> &databases()
{
    static std::map<int, std::unique_ptr<ClubDatabase>> made;
    return made;
}

bool run(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    return query.exec(sql);
}

// Writes value over the record from a 1-based position. The replaced length equals the value's
// length, so a 70-byte record stays 70 bytes; position 36 with "0001" fills bytes 35 to 38,
// counted from zero.
QByteArray field(QByteArray record, int position, const QByteArray &value)
{
    record.replace(position - 1, value.size(), value);
    return record;
}

// Pads on the left with zeros up to width: 1250 at width 13 gives "0000000001250". A longer number
// is not cut.
QByteArray digits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

// The bank's file: one amount and one reference record per invoice.
QByteArray verwInfoFile(int payments)
{
    // Every record starts as a 70-byte blank line, gets its fields written over it, and ends in
    // CRLF.
    const QByteArray blank(70, ' ');
    QByteArray file = field(field(field(field(blank, 1, "010"), 13, "4.1"), 16, "270120"), 36, "0001") + "\r\n";
    file += field(field(field(field(blank, 1, "050"), 4, "0123456789"), 42, "P"), 43, "C") + "\r\n";
    // This is the running sum of all amounts in cents, written into the closing record along with
    // the payment count. For two payments it is 1250 + 1287 = 2537.
    qint64 total = 0;
    for (int i = 0; i < payments; ++i) {
        const qint64 cents = amountOf(i).cents();
        total += cents;
        // Each payment gets an amount record, with the cents as 13 digits at position 4, then a
        // reference record, with the 7-digit reference at position 13. Payment 0 carries
        // 0000000001250 and 1000000.
        file += field(field(field(blank, 1, "100"), 4, digits(cents, 13)), 17, "0987654321") + "\r\n";
        file += field(field(field(blank, 1, "105"), 4, "123456789"), 13, digits(firstReference + i, 7)) + "\r\n";
    }
    file += field(field(field(blank, 1, "950"), 18, digits(payments, 7)), 25, digits(total, 18)) + "\r\n";
    return file;
}

// A new club database with that many posted invoices, each with its
// payment reference.
ClubDatabase *clubOfSize(int invoices)
{
    // operator[] makes an empty slot on first use. A failed build below leaves it empty, so a
    // later call tries again.
    std::unique_ptr<ClubDatabase> &slot = databases()[invoices];
    if (slot)
        return slot.get();
    auto made = std::make_unique<ClubDatabase>();
    ConnectionParams params;
    params.database = made->folder.filePath(QStringLiteral("club.fdb"));
    made->connection = std::make_unique<Connection>(QStringLiteral("club%1").arg(invoices));
    QString error;
    if (!CreateClubDatabase(params, &error) || !made->connection->open(params, &error) ||
        !SeedClubBookkeeping(*made->connection, &error))
        return nullptr;
    // The new connection becomes the default at once. importPayments sets the default again,
    // because building the next size changes it.
    Connection::setDefault(made->connection.get());
    Transaction transaction(*made->connection);
    QSqlQuery insert = made->connection->query();
    insert.prepare(QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTAOMSCHR, NOTABEDR, NOTADATUM, SUB1, "
                                  "REKNR1, GEBOEKT) VALUES (?, ?, 'Contributie', ?, ?, ?, '800', -1)"));
    for (int i = 0; i < invoices; ++i) {
        const QString amount = amountOf(i).toString();
        // Ids run from "B00000000" upward. Reset reads the digits after the first character back
        // as i to form each reference.
        insert.bindValue(0, QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')));
        insert.bindValue(1, QString::number(i));
        insert.bindValue(2, amount);
        insert.bindValue(3, QDate(2027, 1, 1));
        insert.bindValue(4, amount);
        if (!insert.exec())
            return nullptr;
    }
    // All invoices go into one transaction, and the slot is filled only after the commit succeeds.
    if (!transaction.commit())
        return nullptr;
    made->invoices = invoices;
    made->paymentFile = verwInfoFile(invoices);
    slot = std::move(made);
    return slot.get();
}

// Back to unpaid invoices with their references, and no journal lines.
bool reset(Connection &connection)
{
    // Runs in one transaction; the chain stops at the first failing statement, and commit is then
    // never reached.
    Transaction transaction(connection);
    return run(connection, QStringLiteral("DELETE FROM DEBIMUT")) &&
           run(connection, QStringLiteral("UPDATE DEBIBOEK SET DEBET = 0, KREDIT = 0")) &&
           run(connection, QStringLiteral("UPDATE NOTA SET BETAALD = 0, BET_DATUM = NULL, BET_REKNR = NULL")) &&
           run(connection, QStringLiteral("DELETE FROM NOTABET")) &&
           run(connection, QStringLiteral("DELETE FROM KENMERK")) &&
           run(connection, QStringLiteral("DELETE FROM BETAALBESTAND")) &&
           run(connection, QStringLiteral("DELETE FROM DISKNRS")) &&
           run(connection, QStringLiteral("INSERT INTO KENMERK (KENMERK_ID, NOTA_RECID, BETKENMERK) "
                                          "SELECT GEN_ID(GEN_KENMERK_ID, 1), NOTA_RECID, "
                                          "CAST(%1 + CAST(SUBSTRING(NOTA_RECID FROM 2) AS INTEGER) AS VARCHAR(16)) "
                                          "FROM NOTA")
                               .arg(firstReference)) &&
           transaction.commit();
}

// The baseline: the journal rows that booking writes (the debtors line and
// the payment account line of every receipt), inserted directly.
void rawInsert(benchmark::State &state)
{
    ClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *club->connection;
    for (auto _ : state) {
        // Only the inserts are timed, and every pass starts from unpaid invoices and an empty
        // journal.
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        Transaction transaction(connection);
        QSqlQuery insert = connection.query();
        insert.prepare(QStringLiteral("INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, BKSTKNR, "
                                      "NOTAOMSCHR, DEB_KRED, BTW_CODE, BEDRAG) "
                                      "VALUES (GEN_ID(GEN_DEBIMUT_ID, 1), ?, ?, ?, ?, '', 'Contributie', ?, 0, ?)"));
        for (int i = 0; i < club->invoices; ++i) {
            const QString amount = amountOf(i).toString();
            const QString name = TaggedDescription(QString::number(i), QStringLiteral("|/Ola"));
            // Each receipt writes two rows with the same amount: a credit to 130 against 110 and a
            // debit to 110 against 130. So 5,000 invoices give 10,000 rows.
            for (const auto &[account, counter, side] :
                 {std::tuple{"130", "110", "K"}, std::tuple{"110", "130", "D"}}) {
                insert.bindValue(0, QDate(2027, 1, 20));
                insert.bindValue(1, QString::fromLatin1(account));
                insert.bindValue(2, QString::fromLatin1(counter));
                insert.bindValue(3, name);
                insert.bindValue(4, QString::fromLatin1(side));
                insert.bindValue(5, amount);
                if (!insert.exec()) {
                    state.SkipWithError("insert failed");
                    return;
                }
            }
        }
        if (!transaction.commit()) {
            state.SkipWithError("commit failed");
            return;
        }
    }
}

void importPayments(benchmark::State &state)
{
    ClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *club->connection;
    // The default is set again here because building another club size makes that club's
    // connection the default.
    Connection::setDefault(&connection);
    PaymentFileImportOptions options;
    options.fileName = QStringLiteral("VERWINFO");
    // This is the account written into the file's "050" record at position 4.
    options.clubAccount = QStringLiteral("0123456789");
    options.booking.paymentAccount = QStringLiteral("110");
    for (auto _ : state) {
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        PaymentFileImport import(connection);
        const PaymentFileImportResult result = import.RunOnContent(club->paymentFile, options);
        // Anything short of a booked import with every invoice allocated is a failure. When there
        // is no error text, the message is "not all paid".
        if (!result.booked || result.plan.allocated != club->invoices) {
            state.SkipWithError(qPrintable(result.error.isEmpty() ? QStringLiteral("not all paid") : result.error));
            return;
        }
        state.counters["payments"] = result.plan.allocated;
    }
}

// Each benchmark runs exactly two timed passes, each preceded by an untimed reset.
BENCHMARK(rawInsert)->Name("raw insert")->Arg(smallRun)->Arg(bigRun)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(importPayments)
    ->Name("payments import")
    ->Arg(smallRun)
    ->Arg(bigRun)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

class PaymentsReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallRun);
        const std::string big = std::to_string(bigRun);
        std::printf("\nRatios (same run):\n");
        for (const std::string &size : {small, big})
            std::printf("  payments import / raw insert, %6s payments: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("payments import/" + size), time("raw insert/" + size)).c_str());
        // Growth is the big run's time over the small run's; about 10 for ten times the payments
        // means linear cost.
        std::printf("  payments import growth for 10x the payments:  %s  (linear: about 10x)\n",
                    ratio(time("payments import/" + big), time("payments import/" + small), "%.1fx").c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The default is cleared before the cache because clearing the cache destroys the connections
    // the default could still point to.
    return RunBenchmarksWithRatios<PaymentsReporter>(argc, argv, [] {
        Connection::setDefault(nullptr);
        databases().clear();
    });
}
