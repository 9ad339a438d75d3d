// "Controle Leden" on demo clubs of 5,000 and 50,000 members: repairing every
// member against a raw update of the same rows, and the check of a clean
// club, which runs each time the member card opens.
// Run: build/bin/bench_memberdatacheck   (prints Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "members/MemberDataCheck.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

bool run(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec() && transaction.commit();
}

// Every member with the faults the check repairs: a zero birth date, a
// missing telephone and totals without invoices.
bool spoil(Connection &connection)
{
    return run(connection,
               QStringLiteral("UPDATE LEDEN SET GEBOREN = ?, TELEFOON = NULL, BETAALD = 1, NOTATOTAAL = 1, DEBET = 1"),
               {QDate(1899, 12, 30)});
}

// The baseline: the same rows put right by one plain update.
void rawUpdate(benchmark::State &state)
{
    DemoClubDatabase &club = DemoClubOfSize(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!spoil(*club.connection)) {
            state.SkipWithError("spoiling failed");
            return;
        }
        state.ResumeTiming();
        if (!run(*club.connection, QStringLiteral("UPDATE LEDEN SET GEBOREN = NULL, TELEFOON = '', BETAALD = 0, "
                                                  "NOTATOTAAL = 0, DEBET = 0"))) {
            state.SkipWithError("update failed");
            return;
        }
    }
}

void repairAll(benchmark::State &state)
{
    DemoClubDatabase &club = DemoClubOfSize(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!spoil(*club.connection)) {
            state.SkipWithError("spoiling failed");
            return;
        }
        state.ResumeTiming();
        QString error;
        int changed = 0;
        if (!RunMemberDataCheck(*club.connection, nullptr, &error, &changed)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["rows"] = changed;
    }
}

// Nothing to repair: what opening the member card costs.
void checkClean(benchmark::State &state)
{
    DemoClubDatabase &club = DemoClubOfSize(int(state.range(0)));
    QString error;
    if (!RunMemberDataCheck(*club.connection, nullptr, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        int changed = 0;
        if (!RunMemberDataCheck(*club.connection, nullptr, &error, &changed) || changed != 0) {
            state.SkipWithError("a clean club was changed");
            return;
        }
    }
}

BENCHMARK(rawUpdate)->Name("raw update")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(repairAll)->Name("repair all")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(checkClean)->Name("check clean")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(5);

class MemberDataCheckReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        for (const std::string &size : {small, big})
            std::printf("  repair all / raw update, %6s members: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("repair all/" + size), time("raw update/" + size)).c_str());
        std::printf("  repair all growth for 10x the members:  %s  (linear: about 10x)\n",
                    ratio(time("repair all/" + big), time("repair all/" + small), "%.1fx").c_str());
        std::printf("  check clean / raw update, %6s members: %s\n", big.c_str(),
                    ratio(time("check clean/" + big), time("raw update/" + big)).c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithRatios<MemberDataCheckReporter>(argc, argv, ForgetDemoClubs);
}
