// Exporting the members in each format against the raw fetch of the same rows
// written as plain lines, on demo clubs of 5,000 and 50,000 members.
// Run: build/bin/bench_export   (prints Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "export/MemberExport.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Both sizes are the Arg values of every benchmark below and also form the "name/size" keys the
// reporter looks up, so a change here reaches both places.
constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

// The folder is made on first call and kept for the whole process, and every benchmark writes
// under one fixed file name in it. QTemporaryDir removes the folder when it is destroyed at exit.
QTemporaryDir &outputFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The member query's rows read through the driver and written as plain
// ";"-joined lines: the baseline.
void rawFetchAndWrite(benchmark::State &state)
{
    DemoClubDatabase &members = DemoClubOfSize(int(state.range(0)));
    const QString fileName = outputFolder().filePath(QStringLiteral("raw.txt"));
    for (auto _ : state) {
        // The file is opened anew in every pass. WriteOnly on a QFile truncates, so each pass
        // writes from an empty file, and the file closes when it goes out of scope at the end of
        // the pass.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write");
            return;
        }
        QSqlQuery query = members.connection->query();
        // Forward-only spares the driver from keeping rows for scrolling back, matching the
        // one-pass reading an export does.
        query.setForwardOnly(true);
        if (!query.exec(members.memberQuery)) {
            state.SkipWithError("query failed");
            return;
        }
        const int columns = query.record().count();
        int rows = 0;
        QString line;
        // Each row becomes one line: for example, values A, 12 and an empty one give "A;12;" plus
        // CRLF, which is encoded to UTF-8 and written at once.
        while (query.next()) {
            line.clear();
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    line += u';';
                line += query.value(column).toString();
            }
            line += QLatin1String("\r\n");
            file.write(line.toUtf8());
            ++rows;
        }
        // This counter is overwritten each pass, so the reported count is that of the last
        // iteration.
        state.counters["rows"] = rows;
    }
}

// This is the shared body of the four format benchmarks. Only the format differs, and so the file
// name, which is "leden" plus whatever ExportExtension returns.
void exportFormat(benchmark::State &state, ExportFormat format)
{
    DemoClubDatabase &members = DemoClubOfSize(int(state.range(0)));
    MemberExportOptions options;
    options.format = format;
    options.fileName = outputFolder().filePath(QStringLiteral("leden") + ExportExtension(format));
    for (auto _ : state) {
        const ExportResult result = ExportMembers(*members.data, options);
        if (!result.ok()) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        state.counters["rows"] = result.rows;
    }
}

void exportCsv(benchmark::State &state)
{
    exportFormat(state, ExportFormat::Csv);
}
void exportXml(benchmark::State &state)
{
    exportFormat(state, ExportFormat::Xml);
}
void exportTxt(benchmark::State &state)
{
    exportFormat(state, ExportFormat::FixedWidth);
}
void exportDbf(benchmark::State &state)
{
    exportFormat(state, ExportFormat::Dbf);
}

// Name plus Arg gives runs named like "export csv/5000". printRatios builds these same strings, so
// renaming a benchmark means renaming it there too.
BENCHMARK(rawFetchAndWrite)->Name("raw fetch+write")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);
BENCHMARK(exportCsv)->Name("export csv")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);
BENCHMARK(exportXml)->Name("export xml")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);
BENCHMARK(exportTxt)->Name("export txt")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);
BENCHMARK(exportDbf)->Name("export dbf")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);

class ExportReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        // The "txt" entry is the FixedWidth benchmark: it matches the registered name, not the
        // enum.
        for (const char *format : {"csv", "xml", "txt", "dbf"}) {
            const std::string name = std::string("export ") + format;
            // Each format gets three numbers: its time over the baseline at each size, then its
            // own 50,000 time over its 5,000 time. At ten times the members, a growth near 10
            // means linear cost.
            std::printf("  %s / raw fetch+write: %6s members %s, %6s members %s (target <= 3); growth %s for 10x "
                        "(linear: about 10)\n",
                        name.c_str(), small.c_str(),
                        ratio(time(name + "/" + small), time("raw fetch+write/" + small)).c_str(), big.c_str(),
                        ratio(time(name + "/" + big), time("raw fetch+write/" + big)).c_str(),
                        ratio(time(name + "/" + big), time(name + "/" + small), "%.1f").c_str());
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    // ForgetDemoClubs is handed to the runner as the cleanup step, together with the reporter
    // class that prints the ratios.
    return RunBenchmarksWithRatios<ExportReporter>(argc, argv, ForgetDemoClubs);
}
