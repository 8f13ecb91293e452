#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>

// Prints the median of each benchmark's repetitions as one `name: value unit` line.
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            std::printf("%s: %.4g %s\n", run.run_name.function_name.c_str(), run.GetAdjustedRealTime(),
                        benchmark::GetTimeUnitString(run.time_unit));
            std::fflush(stdout);
        }
    }
};

// Runs every registered benchmark with its figures printed by FigureReporter.
inline int RunFigures(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
