// A collective change over every member of a demo club, through the member
// save, against the raw update of the same rows in one transaction, on clubs
// of 5,000 and 50,000 members.
// Run: build/bin/bench_selectionoptions   (Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "selections/SelectionOptions.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

// Each run writes the other amount, so that no member is left unchanged.
QString nextAmount()
{
    // Shared by both benchmarks: each call flips it, so successive calls alternate 12,50 and 17,25
    // whichever benchmark makes them; the first call gives 12,50.
    static bool flip = false;
    flip = !flip;
    return flip ? QStringLiteral("12,50") : QStringLiteral("17,25");
}

// Ids of members with HISTORIE = 0, in RECORD_ID order; read forward-only because the rows are
// walked once.
QList<qint64> memberIds(Connection &connection)
{
    QList<qint64> ids;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT RECORD_ID FROM LEDEN WHERE HISTORIE = 0 ORDER BY RECORD_ID"));
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

// The same rows updated one by one through a prepared statement in one
// transaction: the baseline.
void rawUpdate(benchmark::State &state)
{
    DemoClubDatabase &club = DemoClubOfSize(int(state.range(0)));
    // Gathered once before the loop, so the select is not timed.
    const QList<qint64> ids = memberIds(*club.connection);
    for (auto _ : state) {
        const QString amount = nextAmount();
        Transaction transaction(*club.connection);
        QSqlQuery update = club.connection->query();
        update.prepare(QStringLiteral("UPDATE LEDEN SET CONTRIBUTIE = ?, GEWIJZIGD = 2 WHERE RECORD_ID = ?"));
        for (const qint64 id : ids) {
            // The amount uses a decimal comma; the SQL parameter gets a point, so 12,50 becomes
            // 12.50.
            update.bindValue(0, QString(amount).replace(u',', u'.'));
            update.bindValue(1, id);
            if (!update.exec()) {
                state.SkipWithError("update failed");
                return;
            }
        }
        if (!transaction.commit()) {
            state.SkipWithError("commit failed");
            return;
        }
        // Rows updated, shown next to the collective change's processed count.
        state.counters["rows"] = double(ids.size());
    }
}

void collectiveChange(benchmark::State &state)
{
    DemoClubDatabase &club = DemoClubOfSize(int(state.range(0)));
    SelectionResult everyone;
    everyone.description = QStringLiteral("Alle leden");
    for (auto _ : state) {
        SilentProgress progress;
        // Changes CONTRIBUTIE through ChangeSelection with the next alternating amount; a failed
        // result stops the benchmark with its error text.
        const BulkResult result =
            ChangeSelection(*club.data, everyone, {QStringLiteral("CONTRIBUTIE"), nextAmount(), false}, &progress);
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        state.counters["rows"] = result.processed;
    }
}

// One iteration per size; with Arg the runs are named like "raw update/5000", the keys the
// reporter looks up.
BENCHMARK(rawUpdate)->Name("raw update")->Arg(smallClub)->Arg(bigClub)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(collectiveChange)
    ->Name("collective change")
    ->Arg(smallClub)
    ->Arg(bigClub)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

class SelectionOptionsReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        // One line: the ratio at each size, then the growth of the collective change from 5,000 to
        // 50,000 members, where linear scaling gives about 10.
        std::printf("  collective change / raw update: %6s members %s, %6s members %s (target <= 3); growth %s for "
                    "10x (linear: about 10)\n",
                    small.c_str(), ratio(time("collective change/" + small), time("raw update/" + small)).c_str(),
                    big.c_str(), ratio(time("collective change/" + big), time("raw update/" + big)).c_str(),
                    ratio(time("collective change/" + big), time("collective change/" + small), "%.1f").c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithRatios<SelectionOptionsReporter>(argc, argv, ForgetDemoClubs);
}
