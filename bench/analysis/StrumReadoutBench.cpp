// One readout of the strum analysis (every string of a strummed chord in
// standard tuning) beside one readout of the standard analysis on the
// same input, in the same run: a synthesized downstroke of the six
// strings, 2 s long, fed round and round 100 ms at a time in blocks of
// 10 ms between two timed readouts, as the audio thread would. After the
// table the program prints strum / standard per rate, from processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/TimesReporter.hpp"
#include "strum/StrumSignals.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "tuner/analysis/strum/StrumAnalysis.hpp"

namespace {

constexpr int kRatesHz[] = {8000, 44100, 48000, 96000};

tuner::TuningTargets standardTuning()
{
    auto tuning = tuner::Tuning::builtIn("guitar-standard");
    return *tuner::TuningTargets::build(*tuning.value, tuner::Temperament()).value;
}

std::vector<float> downstroke(const tuner::TuningTargets& targets, int rate)
{
    std::vector<double> hz;
    std::vector<tuner::testing::StrummedString> strings;
    for (size_t i = 0; i < targets.targets().size(); ++i) {
        hz.push_back(targets.targets()[i].frequencyHz);
        strings.push_back(
            {static_cast<int>(i), 0.0, 0.02 * static_cast<double>(i), i < 3 ? 1.5e-4 : 0.6e-4});
    }
    return tuner::testing::strum(strings, hz, 2.0, rate);
}

// Feeds the next 100 ms untimed, then times one readout.
template <typename Feed, typename Read>
void readouts(benchmark::State& state, const std::vector<float>& input, int rate, Feed feed,
              Read read)
{
    const int32_t step = rate / 10;
    const int32_t block = rate / 100;
    // Past the strum's first half second, so that every readout analyses
    // the whole chord.
    size_t position = 0;
    for (int k = 0; k < 10; ++k) {
        for (int32_t fed = 0; fed < step; fed += block) {
            feed(input.data() + position, block);
            position = (position + static_cast<size_t>(block)) % input.size();
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t fed = 0; fed < step; fed += block) {
            feed(input.data() + position, block);
            position = (position + static_cast<size_t>(block)) % input.size();
        }
        state.ResumeTiming();
        read();
    }
}

void Strum(benchmark::State& state)
{
    const auto rate = static_cast<int>(state.range(0));
    const tuner::TuningTargets targets = standardTuning();
    tuner::StrumAnalysis analysis(tuner::kTunerLevelThreshold);
    analysis.setSampleRate(static_cast<float>(rate));
    analysis.configure(targets);
    tuner::StrumReading reading;
    readouts(
        state, downstroke(targets, rate), rate,
        [&](const float* block, int32_t frames) { analysis.feedBlock(block, frames); },
        [&] {
            analysis.runReadout(reading);
            benchmark::DoNotOptimize(reading);
        });
}

void Standard(benchmark::State& state)
{
    const auto rate = static_cast<int>(state.range(0));
    tuner::StandardAnalysis analysis(tuner::kTunerLevelThreshold);
    analysis.setSampleRate(static_cast<float>(rate));
    analysis.start();
    float shown = 0.0f;
    readouts(
        state, downstroke(standardTuning(), rate), rate,
        [&](const float* block, int32_t frames) { analysis.feedBlock(block, frames, nullptr); },
        [&] { benchmark::DoNotOptimize(analysis.runReadout(0.5f, shown)); });
}

void rates(benchmark::internal::Benchmark* benchmark)
{
    for (int rate : kRatesHz) {
        benchmark->Arg(rate);
    }
}

BENCHMARK(Standard)->Apply(rates)->Unit(benchmark::kMicrosecond);
BENCHMARK(Strum)->Apply(rates)->Unit(benchmark::kMicrosecond);

void printRatios(const benchsupport::TimesReporter& times)
{
    for (int rate : kRatesHz) {
        const double strum = times.secondsOf("Strum/" + std::to_string(rate));
        const double standard = times.secondsOf("Standard/" + std::to_string(rate));
        if (strum > 0.0 && standard > 0.0) {
            std::printf("At %6d Hz: strum / standard %.2f\n", rate, strum / standard);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::TimesReporter reporter(benchsupport::TimesReporter::Clock::Processor);
    return benchsupport::runAndPrintRatios(argc, argv, reporter, printRatios);
}
