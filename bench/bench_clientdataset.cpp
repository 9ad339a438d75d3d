// The in-memory dataset against the raw fetch of the same rows.
// Run: build/bin/bench_clientdataset   (prints Google Benchmark's table, then the ratios)

#include "RatioReporter.h"
#include "SyntheticMembers.h"

#include "data/ClientDataset.h"
#include "shared/DatabaseCreator.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int clubSize = 50000;
constexpr int bigClubSize = 500000;
const QString memberTable = QStringLiteral("BENCHLEDEN");
const QString memberQuery = QStringLiteral("SELECT * FROM BENCHLEDEN");

// The connection is declared after the folder, so it is destroyed first, while the folder holding
// its file still exists.
struct ScratchDatabase
{
    QTemporaryDir folder;
    Connection connection;
};

std::unique_ptr<ScratchDatabase> scratch;

// Builds the scratch database on the first call: an empty database filled with clubSize synthetic
// rows, then set as the default connection. Any failure ends the program through qFatal.
Connection &database()
{
    if (!scratch) {
        scratch = std::make_unique<ScratchDatabase>();
        ConnectionParams params;
        params.database = scratch->folder.filePath(QStringLiteral("bench.fdb"));
        QString error;
        if (!CreateEmptyDatabase(params, &error) || !scratch->connection.open(params, &error) ||
            !FillSyntheticMemberTable(scratch->connection, memberTable, clubSize, &error))
            qFatal("scratch database: %s", qPrintable(error));
        Connection::setDefault(&scratch->connection);
    }
    return scratch->connection;
}

// A dataset of count member rows built in memory (for sizes beyond the table).
std::unique_ptr<ClientDataset> memoryClub(int count)
{
    auto dataset = std::make_unique<ClientDataset>();
    dataset->setQuery(memberQuery);
    if (!dataset->open())
        qFatal("open: %s", qPrintable(dataset->lastError()));
    // The real query is opened only to obtain its field list. The dataset is then reopened empty
    // with those fields, so counts above the table's 50000 rows are possible.
    FieldList fields = dataset->fields();
    dataset->openEmpty(fields);
    dataset->disableControls();
    for (const SyntheticMember &member : SyntheticMembers(count)) {
        dataset->insert();
        // Values are set by position, which matches because the table was created in
        // SyntheticMemberColumns order and the query is SELECT *.
        for (int field = 0; field < member.values.size(); ++field)
            dataset->setValue(field, member.values[field]);
        dataset->post();
    }
    dataset->enableControls();
    return dataset;
}

void rawFetch(benchmark::State &state)
{
    Connection &connection = database();
    for (auto _ : state) {
        QSqlQuery query = connection.query();
        // A forward-only fetch that reads every column of every row is the baseline the dataset
        // open is divided by in the ratios.
        query.setForwardOnly(true);
        query.exec(memberQuery);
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
BENCHMARK(rawFetch)->Name("raw fetch 50000")->Unit(benchmark::kMillisecond)->MinTime(2);

void openDataset(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        ClientDataset members;
        members.setQuery(memberQuery);
        if (!members.open())
            state.SkipWithError(qPrintable(members.lastError()));
        state.counters["rows"] = members.recordCount();
    }
}
BENCHMARK(openDataset)->Name("dataset open 50000")->Unit(benchmark::kMillisecond)->MinTime(2);

void reindex(benchmark::State &state)
{
    database();
    ClientDataset members;
    members.setQuery(memberQuery);
    members.open();
    bool byName = false;
    for (auto _ : state) {
        // Alternates between two index definitions, so each iteration asks for a different index
        // than the one already set.
        byName = !byName;
        members.setIndexFieldNames(byName ? QStringLiteral("NAAM;VOORLETTERS") : QStringLiteral("PLAATS;STRAAT"));
    }
}
BENCHMARK(reindex)->Name("index two text keys 50000")->Unit(benchmark::kMillisecond)->MinTime(2);

// Typing a name letter by letter: one search per keystroke.
void findNearest(benchmark::State &state)
{
    database();
    // range(0) is 50000 or 500000 from the Args below; the club is built before the timed loop, so
    // only the searches are measured.
    const std::unique_ptr<ClientDataset> club = memoryClub(int(state.range(0)));
    club->setIndexFieldNames(QStringLiteral("NAAM;VOORLETTERS"));
    const QStringList typed = {"v",  "va",  "van", "van ", "van d", "van de", "van der", "m",
                               "mu", "mul", "j",   "ja",   "jan",   "jans",   "'",       "'t",
                               "z",  "zw",  "b",   "ba",   "bak",   "bakk",   "de g",    "de gr"};
    qsizetype keystroke = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(club->findNearest({typed[keystroke]}));
        // Cycles through the 24 prefixes and wraps to the first, so consecutive searches differ.
        keystroke = (keystroke + 1) % typed.size();
    }
}
BENCHMARK(findNearest)
    ->Name("find nearest")
    ->Arg(clubSize)
    ->Arg(bigClubSize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2);

void filter(benchmark::State &state)
{
    database();
    ClientDataset members;
    members.setQuery(memberQuery);
    members.open();
    members.setFilter(QStringLiteral("UPPER(NAAM) like UPPER('jan%') AND GEMERKT = 0 OR CONTRIBUTIE > 450 "
                                     "OR GEBOREN >= '01-01-2000' AND PLAATS = 'UTRECHT'"));
    // Each iteration switches the filter on, counts the visible rows, and switches it off again,
    // so the next iteration starts unfiltered.
    for (auto _ : state) {
        members.setFiltered(true);
        benchmark::DoNotOptimize(members.recordCount());
        members.setFiltered(false);
    }
    // The filter is off here, so items per iteration is the full record count; for example 1000
    // iterations over 50000 rows give 5e7 items, reported as items_per_second.
    state.SetItemsProcessed(state.iterations() * members.recordCount());
}
BENCHMARK(filter)->Name("filter 50000")->Unit(benchmark::kMillisecond)->MinTime(2);

// The dataset figures as ratios of the same run.
class DatasetReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        std::printf("\nRatios (same run):\n");
        std::printf("  open / raw fetch, 50000 rows:            %.2f  (target <= 3)\n",
                    time("dataset open 50000") / time("raw fetch 50000"));
        // Seconds times 1e3 prints milliseconds, for example 0.042 s as 42.0 ms.
        std::printf("  index on two text keys, 50000 rows:      %.1f ms\n", time("index two text keys 50000") * 1e3);
        std::printf("  find nearest 500000 / 50000 per keystroke: %.2f  (target <= 2)\n",
                    time("find nearest/500000") / time("find nearest/50000"));
        std::printf("  find nearest per keystroke, 50000 rows:  %.2f us\n", time("find nearest/50000") * 1e6);
        std::printf("  filter evaluation:                       %.0f rows/s\n",
                    counter("filter 50000", "items_per_second"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The cleanup closes the scratch connection and removes its temporary folder while the
    // QCoreApplication made by RunBenchmarksWithRatios still exists.
    return RunBenchmarksWithRatios<DatasetReporter>(argc, argv, [] { scratch.reset(); });
}
