#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

// Keeps each benchmark's real time per iteration and its counters, so that a
// benchmark program can print its figures as ratios of the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = baseName(run);
            seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &[counterName, value] : run.counters)
                counters[name][counterName] = double(value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the benchmark, 0 when it did not run.
    double time(const std::string &name) const
    {
        const auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }

    // A counter of the benchmark, 0 when it did not run.
    double counter(const std::string &name, const std::string &counterName) const
    {
        const auto found = counters.find(name);
        if (found == counters.end())
            return 0.0;
        const auto value = found->second.find(counterName);
        return value == found->second.end() ? 0.0 : value->second;
    }

    // "find nearest/500000/min_time:2.000" -> "find nearest/500000"
    static std::string baseName(const Run &run)
    {
        std::string name = run.benchmark_name();
        for (const char *option : {"/min_time:", "/iterations:"}) {
            const size_t found = name.find(option);
            if (found != std::string::npos)
                name = name.substr(0, found);
        }
        return name;
    }

    // "n/a" when a figure was not measured (a filtered run).
    static std::string ratio(double numerator, double denominator, const char *format = "%.2f")
    {
        if (numerator <= 0 || denominator <= 0)
            return "n/a";
        char text[32];
        std::snprintf(text, sizeof text, format, numerator / denominator);
        return text;
    }

private:
    std::map<std::string, double> seconds;
    std::map<std::string, std::map<std::string, double>> counters;
};

// The main of a benchmark program: runs the benchmarks asked for on the
// command line, prints the reporter's ratios of the same run, then lets the
// program close what it opened before the application object goes.
template <class Reporter> int RunBenchmarksWithRatios(int argc, char **argv, const std::function<void()> &cleanUp = {})
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    if (cleanUp)
        cleanUp();
    return 0;
}
