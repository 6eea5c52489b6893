// Google Benchmark's console table, plus every run's mean time per
// iteration kept by benchmark name ("Direct/44100"), so that a benchmark
// program can print the ratios of its measurements after the table: the
// figures the project judges speed by, each against a reference measured in
// the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock {
        Real,       // wall-clock time
        Processor,  // the benchmark thread's processor time: other work on a
                    // shared machine inflates the wall-clock time unevenly
    };

    explicit TimesReporter(Clock clock) : clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double total =
                    clock == Clock::Real ? run.real_accumulated_time : run.cpu_accumulated_time;
                seconds[run.benchmark_name()] = total / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The mean seconds per iteration of the benchmark of that name, 0 when
    // it did not run.
    double secondsOf(const std::string& name) const
    {
        const auto found = seconds.find(name);
        return found != seconds.end() ? found->second : 0.0;
    }

private:
    const Clock clock;
    std::map<std::string, double> seconds;
};

// Runs the benchmarks the command line selects into reporter, then
// printRatios(reporter); answers main's exit status.
template <typename PrintRatios>
int runAndPrintRatios(int argc, char** argv, TimesReporter& reporter, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
