// One readout of each analysis, side by side in one run: the standard
// analysis (a block's autocorrelation, its peak search and walk) against
// the precise one (the normalised square difference function of the
// latest stretch, the period's choice and the fit of the partials over the
// note so far), on a steady plucked-string tone at 44100 Hz. Between two
// timed readouts 100 ms of the tone are fed, untimed, as the audio thread
// would. After the table the program prints precise / standard per tone,
// from processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/precise/PreciseAnalysis.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"

namespace {

constexpr float kRate = 44100.0f;

template <typename Analysis>
void readout(benchmark::State& state)
{
    const double frequency = static_cast<double>(state.range(0)) / 10.0;
    Analysis analysis(tuner::kTunerLevelThreshold);
    analysis.setSampleRate(kRate);
    analysis.start();
    // Ten seconds of tone, fed round and round 100 ms at a time.
    const std::vector<float> tone = tuner::testing::signal(tuner::testing::SignalKind::Harmonics,
                                                           frequency, kRate, 441000, 0.3, 3);
    const int32_t step = 4410;
    size_t position = 0;
    float shown = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t fed = 0; fed < step; fed += 441) {
            analysis.feedBlock(tone.data() + position, 441, nullptr);
            position = (position + 441) % tone.size();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(analysis.runReadout(0.5f, shown));
    }
}

void Standard(benchmark::State& state)
{
    readout<tuner::StandardAnalysis>(state);
}
void Precise(benchmark::State& state)
{
    readout<tuner::PreciseAnalysis>(state);
}

// Frequencies in tenths of a hertz.
BENCHMARK(Standard)->Arg(4400)->Arg(824)->Unit(benchmark::kMicrosecond);
BENCHMARK(Precise)->Arg(4400)->Arg(824)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Processor time: other work on a shared machine inflates the
                // wall-clock time of both, unevenly.
                seconds[run.benchmark_name()] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const char* tone : {"4400", "824"}) {
            const auto standard = seconds.find(std::string("Standard/") + tone);
            const auto precise = seconds.find(std::string("Precise/") + tone);
            if (standard != seconds.end() && precise != seconds.end()) {
                std::printf("Precise readout / standard readout at %s.%s Hz: %.2f\n",
                            std::string(tone).substr(0, std::string(tone).size() - 1).c_str(),
                            std::string(tone).substr(std::string(tone).size() - 1).c_str(),
                            precise->second / standard->second);
            }
        }
    }

private:
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
