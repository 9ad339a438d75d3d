// A member list laid out and written to PDF against writing the same text
// lines to a PDF writer without layout, for 5,000 and 50,000 members.
// Run: build/bin/bench_printing   (prints Google Benchmark's table, then the ratios)

#include "RatioReporter.h"
#include "SyntheticMembers.h"
#include "printing/ListJob.h"
#include "printing/PdfOutput.h"
#include "printing/PrintData.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Both sizes are benchmark arguments; the reporter rebuilds run names such as "list to pdf/5000"
// from them.
constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

// One temporary folder for the whole process; each benchmark overwrites its own file name in it on
// every iteration.
QTemporaryDir &outputFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Member tables are built once per count and cached, so generating members is never part of a
// timed loop.
const TablePrintData &clubOfSize(int count)
{
    static std::map<int, std::unique_ptr<TablePrintData>> clubs;
    auto &club = clubs[count];
    if (!club) {
        club = std::make_unique<TablePrintData>(SyntheticMemberColumns());
        for (const SyntheticMember &member : SyntheticMembers(count))
            club->addRow(member.values);
    }
    return *club;
}

QList<ListColumnDefinition> listColumns()
{
    // Amount columns become numeric (N) with a total; every other column is character (C) without
    // one. Only Contributie is an amount here.
    const auto column = [](const char *heading, int letters, const char *expression, bool amount = false) {
        ListColumnDefinition definition;
        definition.heading = QString::fromLatin1(heading);
        definition.letters = letters;
        definition.expression = QString::fromLatin1(expression);
        definition.type = amount ? u'N' : u'C';
        definition.amount = amount;
        definition.total = amount;
        return definition;
    };
    return {column("Lidnr", 10, "Tabel.LIDNR"),   column("Naam", 30, "FormatVeld(\"A\")"),
            column("Adres", 30, "Tabel.STRAAT"),  column("Postcode", 7, "Tabel.POSTCODE"),
            column("Plaats", 20, "Tabel.PLAATS"), column("Contributie", 8, "Tabel.CONTRIBUTIE", true)};
}

// The baseline: one text line per member, the same texts joined, on A4
// pages of 60 lines, without measuring or laying out anything.
void rawPdfLines(benchmark::State &state)
{
    const TablePrintData &club = clubOfSize(int(state.range(0)));
    // The evaluator and the parsed expressions are made before the loop, so the timing covers only
    // evaluating, drawing and writing.
    const FieldEvaluator evaluator(club);
    QList<FieldExpression> expressions;
    for (const ListColumnDefinition &column : listColumns())
        expressions << FieldExpression::parse(column.expression, column.amount);
    for (auto _ : state) {
        QPdfWriter writer(outputFolder().filePath(QStringLiteral("raw.pdf")));
        writer.setResolution(1200);
        QPainter painter(&writer);
        painter.setFont(CanvasFont{QStringLiteral("Courier New"), 8}.toQFont());
        int pages = 1;
        // At 1200 dots per inch a line of 1200 / 6 = 200 dots is a sixth of an inch, so 60 lines
        // take 12,000 dots (10 inches) below the top offset of 1000.
        const double lineHeight = 1200 / 6.0;
        for (int row = 0; row < club.rowCount(); ++row) {
            // Row 60 starts page 2 and is drawn at y = 1000 again because row % 60 is 0; 5,000
            // rows give 84 pages, 50,000 give 834.
            if (row > 0 && row % 60 == 0) {
                writer.newPage();
                ++pages;
            }
            QString line;
            // Each column value gets one trailing space; nothing is padded to the column widths.
            for (const FieldExpression &expression : expressions)
                line += evaluator.evaluate(expression, row, row + 1) + u' ';
            painter.drawText(QPointF(500, 1000 + (row % 60) * lineHeight), line);
        }
        // Ending the painter finishes the PDF, which stays inside the timed loop.
        painter.end();
        state.counters["pages"] = pages;
    }
}

void listToPdf(benchmark::State &state)
{
    const TablePrintData &club = clubOfSize(int(state.range(0)));
    ListJobOptions options;
    options.title = QStringLiteral("LEDENLIJST");
    options.clubName = QStringLiteral("Demovereniging");
    for (auto _ : state) {
        // The job is built inside the loop, so column setup and layout are both timed.
        ListJob job(listColumns(), club, options);
        const PrintResult result = PrintToPdf(job, outputFolder().filePath(QStringLiteral("lijst.pdf")));
        if (!result.ok()) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        state.counters["pages"] = result.pages;
        // kIsRate makes Google Benchmark divide the page count by the run's time, giving pages per
        // second.
        state.counters["pages/s"] = benchmark::Counter(result.pages, benchmark::Counter::kIsRate);
    }
}

BENCHMARK(rawPdfLines)->Name("raw pdf lines")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);
BENCHMARK(listToPdf)->Name("list to pdf")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond);

class PrintingReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        // Read once and reused; the guard below skips the pages-per-second line when this time is
        // not positive.
        const double bigTime = time("list to pdf/" + big);
        std::printf("\nRatios (same run):\n");
        std::printf("  list to pdf / raw pdf lines: %6s members %s, %6s members %s\n", small.c_str(),
                    ratio(time("list to pdf/" + small), time("raw pdf lines/" + small)).c_str(), big.c_str(),
                    ratio(bigTime, time("raw pdf lines/" + big)).c_str());
        std::printf("  list to pdf growth for 10x members: %s (linear: about 10)\n",
                    ratio(bigTime, time("list to pdf/" + small), "%.1f").c_str());
        if (bigTime > 0)
            std::printf("  pages per second at %s members: %.0f (%0.f pages)\n", big.c_str(),
                        counter("list to pdf/" + big, "pages") / bigTime, counter("list to pdf/" + big, "pages"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Text is laid out with real fonts; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, since both benchmarks draw text with fonts.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    PrintingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after all runs, when the reporter has collected every time the ratios need.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
