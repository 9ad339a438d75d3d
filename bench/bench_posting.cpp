// Posting invoices to the ledger in bulk (journal lines and account totals)
// against the raw insert of the same journal rows, for 5,000 and 50,000
// invoices in one transaction.
// Run: build/bin/bench_posting   (prints Google Benchmark's table, then the ratios)

#include "RatioReporter.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Invoices.h"
#include "shared/DatabaseCreator.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Both sizes are passed to each benchmark as its argument, and the reporter rebuilds them into the
// run names, such as "post invoices/5000", that it looks up.
constexpr int smallRun = 5000;
constexpr int bigRun = 50000;

// One seeded database per invoice count. The folder is declared before the connection, so on
// destruction the connection closes before the temporary folder and its database file are removed.
struct LedgerDatabase
{
    QTemporaryDir folder;
    std::unique_ptr<Connection> connection;
    int invoices = 0;
};

// Cache keyed by invoice count, so each size is built once and then shared by the raw insert, the
// posting benchmark and all their iterations.
std::map<int, std::unique_ptr<LedgerDatabase>> &databases()
{
    static std::map<int, std::unique_ptr<LedgerDatabase>> made;
    return made;
}

bool run(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    return query.exec(sql);
}

// A new club database with that many unposted invoices of 12.50 to 112.49.
LedgerDatabase *ledgerOfSize(int invoices)
{
    // operator[] adds an empty entry on the first lookup; if building fails below, the entry stays
    // empty and the next call tries again.
    std::unique_ptr<LedgerDatabase> &slot = databases()[invoices];
    if (slot)
        return slot.get();
    auto made = std::make_unique<LedgerDatabase>();
    ConnectionParams params;
    params.database = made->folder.filePath(QStringLiteral("ledger.fdb"));
    made->connection = std::make_unique<Connection>(QStringLiteral("ledger%1").arg(invoices));
    QString error;
    // Stops at the first failing step; the half-built database is then dropped with made, and its
    // temporary folder with it.
    if (!CreateClubDatabase(params, &error) || !made->connection->open(params, &error) ||
        !SeedClubBookkeeping(*made->connection, &error))
        return nullptr;
    // All invoices go in one transaction, committed only after the last insert.
    Transaction transaction(*made->connection);
    QSqlQuery insert = made->connection->query();
    insert.prepare(QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTAOMSCHR, NOTABEDR, NOTADATUM, SUB1, "
                                  "REKNR1) VALUES (?, ?, 'Contributie', ?, ?, ?, '800')"));
    for (int i = 0; i < invoices; ++i) {
        // Cents run from 1250 to 11249, so amounts from 12.50 to 112.49: for i = 300, 11100 %
        // 10000 = 1100, giving 2350 cents, 23.50. The raw insert uses the same formula, so both
        // write the same amounts.
        const QString amount = Money::fromCents(1250 + (i * 37) % 10000).toString();
        // Zero-padded to eight digits: i = 42 gives B00000042, so the keys are unique and sort in
        // insert order.
        insert.bindValue(0, QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')));
        insert.bindValue(1, QString::number(i));
        insert.bindValue(2, amount);
        insert.bindValue(3, QDate(2027, 1, 1));
        insert.bindValue(4, amount);
        if (!insert.exec())
            return nullptr;
    }
    if (!transaction.commit())
        return nullptr;
    made->invoices = invoices;
    slot = std::move(made);
    return slot.get();
}

// Back to no journal lines and nothing posted.
bool reset(Connection &connection)
{
    // All three statements and the commit run in one transaction; && stops at the first failure,
    // skipping the remaining statements and the commit.
    Transaction transaction(connection);
    return run(connection, QStringLiteral("DELETE FROM DEBIMUT")) &&
           run(connection, QStringLiteral("UPDATE DEBIBOEK SET DEBET = 0, KREDIT = 0")) &&
           run(connection, QStringLiteral("UPDATE NOTA SET GEBOEKT = 0")) && transaction.commit();
}

// The baseline: the journal rows that posting writes (the revenue line and
// the debtors line of every invoice), inserted directly.
void rawInsert(benchmark::State &state)
{
    LedgerDatabase *ledger = ledgerOfSize(int(state.range(0)));
    if (!ledger) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *ledger->connection;
    for (auto _ : state) {
        // Emptying the journal is not timed, so each iteration measures only the inserts, always
        // from the same starting state.
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        Transaction transaction(connection);
        QSqlQuery insert = connection.query();
        // MUT_ID is drawn from GEN_DEBIMUT_ID inside the statement, so no id is computed on the
        // client.
        insert.prepare(QStringLiteral("INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, BKSTKNR, "
                                      "NOTAOMSCHR, DEB_KRED, BTW_CODE, BEDRAG) "
                                      "VALUES (GEN_ID(GEN_DEBIMUT_ID, 1), ?, ?, ?, ?, '', 'Contributie', ?, 0, ?)"));
        for (int i = 0; i < ledger->invoices; ++i) {
            const QString amount = Money::fromCents(1250 + (i * 37) % 10000).toString();
            const QString name = TaggedDescription(QString::number(i), QStringLiteral("|/Nta"));
            // Two rows per invoice: account 800 against 130 on side K, then 130 against 800 on
            // side D, so 5,000 invoices give 10,000 rows.
            for (const auto &[account, counter, side] :
                 {std::tuple{"800", "130", "K"}, std::tuple{"130", "800", "D"}}) {
                insert.bindValue(0, QDate(2027, 3, 1));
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

void postInvoices(benchmark::State &state)
{
    LedgerDatabase *ledger = ledgerOfSize(int(state.range(0)));
    if (!ledger) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *ledger->connection;
    // VAT off and debtors account 130, the same counter account the raw insert uses.
    BookkeepingSettings settings;
    settings.vatOn = false;
    settings.accounts.insert(StandardAccount::Debiteuren, QStringLiteral("130"));
    for (auto _ : state) {
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        Transaction transaction(connection);
        QString error;
        // Reading the invoices is inside the timed region and counts as part of the posting cost.
        std::optional<QList<Invoice>> invoices = ReadAllInvoices(connection, &error);
        if (!invoices) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        InvoicePosting posting(connection, settings);
        // Totals are deferred during the loop and written by flushTotals after it; flushTotals
        // runs before commit, so it falls in the same transaction.
        posting.journal().setDeferTotals(true);
        for (Invoice &invoice : *invoices)
            if (!posting.BoekNota(invoice, invoice.lidRecId, true)) {
                state.SkipWithError(qPrintable(posting.errorText()));
                return;
            }
        if (!posting.journal().flushTotals() || !transaction.commit()) {
            state.SkipWithError("commit failed");
            return;
        }
        state.counters["lines"] = posting.journal().linesWritten();
    }
}

// Two fixed iterations per size; with Arg the runs are named "raw insert/5000" and "raw
// insert/50000", the keys printRatios looks up.
BENCHMARK(rawInsert)->Name("raw insert")->Arg(smallRun)->Arg(bigRun)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(postInvoices)
    ->Name("post invoices")
    ->Arg(smallRun)
    ->Arg(bigRun)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

class PostingReporter : public RatioReporter
{
public:
    // Each ratio divides the posting time by the raw-insert time at the same size; the growth line
    // divides the 50,000 time by the 5,000 time, so linear scaling gives about 10x.
    void printRatios() const
    {
        const std::string small = std::to_string(smallRun);
        const std::string big = std::to_string(bigRun);
        std::printf("\nRatios (same run):\n");
        for (const std::string &size : {small, big})
            std::printf("  post invoices / raw insert, %6s invoices: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("post invoices/" + size), time("raw insert/" + size)).c_str());
        std::printf("  post invoices growth for 10x the invoices:  %s  (linear: about 10x)\n",
                    ratio(time("post invoices/" + big), time("post invoices/" + small), "%.1fx").c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The lambda empties the database cache, destroying each connection and its temporary folder.
    return RunBenchmarksWithRatios<PostingReporter>(argc, argv, [] { databases().clear(); });
}
