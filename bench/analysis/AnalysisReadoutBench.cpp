// One readout of each analysis, side by side in one run: the standard
// analysis (a block's autocorrelation, its peak search and walk) against
// the precise one (the normalised square difference function of the
// latest stretch, the period's choice and the fit of the partials over the
// note so far), on a steady plucked-string tone at sample rates from the
// lowest either reads at to the highest (above 192000 Hz the precise one
// analyses the input at half its rate). Between two timed readouts 100 ms
// of the tone are fed, untimed, as the audio thread would. After the table
// the program prints precise / standard per tone and rate, and each
// analysis's readout at every rate against its own at 44100 Hz, from
// processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/precise/PreciseAnalysis.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "bench/support/TimesReporter.hpp"

namespace {

constexpr int kRatesHz[] = {8000, 44100, 192000, 200000, 384000};
constexpr int kTonesTenthsHz[] = {4400, 824};

template <typename Analysis>
void readout(benchmark::State& state)
{
    const double frequency = static_cast<double>(state.range(0)) / 10.0;
    const auto rate = static_cast<int32_t>(state.range(1));
    Analysis analysis(tuner::kTunerLevelThreshold);
    analysis.setSampleRate(static_cast<float>(rate));
    analysis.start();
    // Ten seconds of tone, fed round and round 100 ms at a time in blocks
    // of 10 ms.
    const std::vector<float> tone = tuner::testing::signal(tuner::testing::SignalKind::Harmonics,
                                                           frequency, rate, 10 * rate, 0.3, 3);
    const int32_t step = rate / 10;
    const int32_t block = rate / 100;
    size_t position = 0;
    float shown = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t fed = 0; fed < step; fed += block) {
            analysis.feedBlock(tone.data() + position, block, nullptr);
            position = (position + static_cast<size_t>(block)) % tone.size();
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

// Frequencies in tenths of a hertz, then the sample rate.
void tonesAndRates(benchmark::internal::Benchmark* benchmark)
{
    for (int tone : kTonesTenthsHz) {
        for (int rate : kRatesHz) {
            benchmark->Args({tone, rate});
        }
    }
}

BENCHMARK(Standard)->Apply(tonesAndRates)->Unit(benchmark::kMicrosecond);
BENCHMARK(Precise)->Apply(tonesAndRates)->Unit(benchmark::kMicrosecond);

// Precise against standard per tone and rate, and each against itself at
// 44100 Hz, in processor time.
void printRatios(const benchsupport::TimesReporter& times)
{
    auto seconds = [&](const char* analysis, int tone, int rate) {
        return times.secondsOf(std::string(analysis) + "/" + std::to_string(tone) + "/" +
                               std::to_string(rate));
    };
    for (int tone : kTonesTenthsHz) {
        for (int rate : kRatesHz) {
            const double precise = seconds("Precise", tone, rate);
            const double standard = seconds("Standard", tone, rate);
            if (precise > 0.0 && standard > 0.0) {
                std::printf("At %d.%d Hz, %6d Hz: precise / standard %.2f; precise / "
                            "precise at 44100 Hz %.2f, standard / standard at 44100 Hz %.2f\n",
                            tone / 10, tone % 10, rate, precise / standard,
                            precise / seconds("Precise", tone, 44100),
                            standard / seconds("Standard", tone, 44100));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::TimesReporter reporter(benchsupport::TimesReporter::Clock::Processor);
    return benchsupport::runAndPrintRatios(argc, argv, reporter, printRatios);
}
