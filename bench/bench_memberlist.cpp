// Opening the member list against the raw fetch of the same rows, and one
// keystroke of the find bar's search as you type, on demo clubs of 5,000 and
// 50,000 members.
// Run: build/bin/bench_memberlist   (prints Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "data/DatasetTableModel.h"
#include "members/DmLeden.h"
#include "members/FindOrders.h"
#include "members/LedenBrowseRules.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int smallClub = 5000;
constexpr int bigClub = 50000;
const QStringList memberOrders{QStringLiteral("NAAM"), QStringLiteral("LIDNR"), QStringLiteral("POSTCODE")};

// The member query's rows read one by one through the driver: the baseline.
void rawFetch(benchmark::State &state)
{
    DemoClubDatabase &members = DemoClubOfSize(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery query = members.connection->query();
        query.setForwardOnly(true);
        if (!query.exec(members.memberQuery)) {
            state.SkipWithError("query failed");
            return;
        }
        const int columns = query.record().count();
        int rows = 0;
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

// What the list does before it draws: the member dataset opened on the full
// member query with its labels, sorted on the starting order, the grid's
// model on it and the chosen columns read.
void listOpen(benchmark::State &state)
{
    DemoClubDatabase &members = DemoClubOfSize(int(state.range(0)));
    ClientDataset &rows = members.data->MutatieLeden;
    for (auto _ : state) {
        rows.close();
        if (!members.data->OpenMemberDataset(rows)) {
            state.SkipWithError(qPrintable(rows.lastError()));
            return;
        }
        FindOrders orders;
        orders.setup(&rows, memberOrders);
        orders.apply(orders.startingItem());
        DatasetTableModel model(&rows);
        benchmark::DoNotOptimize(MemberListColumns(*members.connection, rows.fields()));
        state.counters["rows"] = rows.recordCount();
    }
}

// One keystroke: the search for what has been typed so far, on the order
// applied. Names, member numbers and postcodes are typed letter by letter.
void keystroke(benchmark::State &state, int order, const QStringList &typed)
{
    DemoClubDatabase &members = DemoClubOfSize(int(state.range(0)));
    ClientDataset &rows = members.data->MutatieLeden;
    if (!rows.isOpen() && !members.data->OpenMemberDataset(rows)) {
        state.SkipWithError(qPrintable(rows.lastError()));
        return;
    }
    FindOrders orders;
    orders.setup(&rows, memberOrders);
    orders.apply(order);
    QStringList prefixes;
    for (const QString &text : typed)
        for (int length = 1; length <= text.size(); ++length)
            prefixes << text.left(length);
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orders.search(prefixes[next]));
        next = (next + 1) % prefixes.size();
    }
}

void keystrokeName(benchmark::State &state)
{
    keystroke(state, 0,
              {QStringLiteral("jansen"), QStringLiteral("visser"), QStringLiteral("de boer"), QStringLiteral("bakker"),
               QStringLiteral("zwart")});
}

void keystrokeNumber(benchmark::State &state)
{
    keystroke(state, 1, {QStringLiteral("12345"), QStringLiteral("678"), QStringLiteral("40001")});
}

void keystrokePostcode(benchmark::State &state)
{
    keystroke(state, 2, {QStringLiteral("1234 ab"), QStringLiteral("2611 "), QStringLiteral("9700 zz")});
}

BENCHMARK(rawFetch)->Name("raw fetch")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(listOpen)->Name("list open")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(keystrokeName)->Name("keystroke name")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMicrosecond);
BENCHMARK(keystrokeNumber)->Name("keystroke number")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMicrosecond);
BENCHMARK(keystrokePostcode)->Name("keystroke postcode")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMicrosecond);

class MemberListReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        for (const std::string &size : {small, big})
            std::printf("  list open / raw fetch, %6s members:        %s  (target <= 3)\n", size.c_str(),
                        ratio(time("list open/" + size), time("raw fetch/" + size)).c_str());
        for (const char *kind : {"name", "number", "postcode"}) {
            const std::string name = std::string("keystroke ") + kind;
            std::printf("  %-18s %6s: %s us, %6s: %s us, growth %s for 10x the members (target <= 2x)\n", name.c_str(),
                        small.c_str(), micro(time(name + "/" + small)).c_str(), big.c_str(),
                        micro(time(name + "/" + big)).c_str(),
                        ratio(time(name + "/" + big), time(name + "/" + small), "%.2fx").c_str());
        }
    }

private:
    static std::string micro(double secondsTaken)
    {
        if (secondsTaken <= 0)
            return "n/a";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", secondsTaken * 1e6);
        return text;
    }
};

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithRatios<MemberListReporter>(argc, argv, ForgetDemoClubs);
}
