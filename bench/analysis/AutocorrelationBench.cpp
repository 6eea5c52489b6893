// One block's autocorrelation at the working sample rates: the engine's
// Direct method (vectorised, dispatched at run time), its Fft method, and the
// lag-by-lag double reference it must beat by at least ten times. After the
// usual table the program prints reference / Direct per sample rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/NaiveCorrelation.hpp"
#include "support/TestSignals.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/standard/AutocorrelationEngine.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"
#include "tuner/analysis/standard/internal/DirectCorrelation.hpp"
#include "bench/support/TimesReporter.hpp"

namespace {

using tuner::AutocorrelationEngine;
using tuner::CorrelationMethod;

// The signal's arguments are fixed, so the same rate and count ask for the same 110 Hz test
// signal, and the methods compete on like input.
std::vector<float> guitarLikeBlock(float sampleRate, int32_t count)
{
    return tuner::testing::signal(tuner::testing::SignalKind::NoisySine, 110.0, sampleRate, count,
                                  0.4, 9);
}

// configure() fills in samplesNeeded and lagCount, so it has to run before the block is made.
// Configuration and signal stay outside the timed loop.
void runEngine(benchmark::State& state, CorrelationMethod method)
{
    const float sampleRate = static_cast<float>(state.range(0));
    AutocorrelationEngine engine(false);
    int32_t samplesNeeded = 0;
    int32_t lagCount = 0;
    engine.configure(method, sampleRate, 25.0f, samplesNeeded, lagCount);
    // The method in force after configure() is the only sign of success looked at here. Without
    // the check, another method could be timed under this benchmark's name.
    if (engine.getMethod() != method) {
        state.SkipWithError("Configuration failed");
        return;
    }
    const std::vector<float> block = guitarLikeBlock(sampleRate, samplesNeeded);
    for (auto _ : state) {
        engine.process(block.data(), samplesNeeded);
        float maxAbs = 0.0f;
        // Keeps the compiler from dropping work whose result nothing else reads.
        benchmark::DoNotOptimize(engine.getResult(maxAbs));
        benchmark::ClobberMemory();
    }
    state.counters["lags"] = lagCount;
}

void Direct(benchmark::State& state)
{
    runEngine(state, CorrelationMethod::Direct);
}
void Fft(benchmark::State& state)
{
    runEngine(state, CorrelationMethod::Fft);
}

void Reference(benchmark::State& state)
{
    // Divides by the same 25 that runEngine passes to configure(): 44100 gives 1764 lags and a
    // block of 3528 samples, 96000 gives 3840 lags and 7680 samples.
    const int32_t lagCount = static_cast<int32_t>(state.range(0) / 25);
    const std::vector<float> block =
        guitarLikeBlock(static_cast<float>(state.range(0)), 2 * lagCount);
    std::vector<float> output(static_cast<size_t>(lagCount));
    for (auto _ : state) {
        tuner::testing::naiveDirectCorrelation(block.data(), lagCount, output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["lags"] = lagCount;
}

// Each kernel variant of the Direct method at 44100 Hz, whatever the
// dispatcher would pick on this processor.
void DirectKernel(benchmark::State& state, tuner::detail::DirectCorrelationKernel kernel,
                  bool supported)
{
    // Returns before the kernel is called: on a processor without its instructions, the call would
    // end the whole program instead of marking one benchmark as skipped.
    if (!supported) {
        state.SkipWithError("Not supported by this processor");
        return;
    }
    // Equal to 44100 / 25, the lag count Reference works out at this rate.
    const int32_t lagCount = 1764;
    const std::vector<float> block = guitarLikeBlock(44100.0f, 2 * lagCount);
    // The kernels take doubles, so the block is widened and extended with kDirectLagPadding zeros
    // once, before the loop; the time measured is that of the kernel call.
    std::vector<double> widened(block.begin(), block.end());
    widened.resize(widened.size() + tuner::detail::kDirectLagPadding, 0.0);
    std::vector<float> output(static_cast<size_t>(lagCount));
    for (auto _ : state) {
        kernel(widened.data(), lagCount, output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(DirectKernel, portable, tuner::detail::directCorrelationPortable, true)
    ->Unit(benchmark::kMicrosecond);
#ifdef TUNER_HAVE_X86_KERNELS
// Built only with TUNER_HAVE_X86_KERNELS; whether this processor can run the variant is asked at
// run time.
BENCHMARK_CAPTURE(DirectKernel, avx2, tuner::detail::directCorrelationAvx2,
                  tuner::detail::processorHasAvx2())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DirectKernel, avx512, tuner::detail::directCorrelationAvx512,
                  tuner::detail::processorHasAvx512())
    ->Unit(benchmark::kMicrosecond);
#endif

// The whole idle call that analyses a block: level, autocorrelation, search,
// walk, smoothing, naming.
void ReadoutOfOneBlock(benchmark::State& state)
{
    const float sampleRate = static_cast<float>(state.range(0));
    tuner::PitchAnalyzer analyzer(tuner::kTunerLevelThreshold);
    analyzer.setSampleRate(sampleRate);
    const std::vector<float> block = guitarLikeBlock(sampleRate, analyzer.getSamplesNeeded());
    float shownFrequency = 0.0f;
    for (auto _ : state) {
        // Each iteration pushes a whole block again before its readout; the pause keeps that
        // pushing out of the measured time.
        state.PauseTiming();
        for (float sample : block) {
            analyzer.pushSample(sample);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(tuner::runPitchReadout(analyzer, 0.5f, shownFrequency));
    }
}

// printRatios looks results up by names such as Direct/44100, so a rate added to Direct and
// Reference gets no ratio line until its list has it too.
BENCHMARK(Direct)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fft)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadoutOfOneBlock)->Arg(44100)->Unit(benchmark::kMicrosecond);

// The Direct method's speed-up over the lag-by-lag reference per rate, in
// wall-clock time.
void printRatios(const benchsupport::TimesReporter& times)
{
    for (const char* rate : {"44100", "48000", "96000"}) {
        const double direct = times.secondsOf(std::string("Direct/") + rate);
        const double reference = times.secondsOf(std::string("Reference/") + rate);
        // Both times must be positive or the rate gets no line, which also rules out a division by
        // zero. A reference of 600 µs against 40 µs for Direct prints 15.0x.
        if (direct > 0.0 && reference > 0.0) {
            std::printf("Direct speed-up over the reference at %s Hz: %.1fx\n", rate,
                        reference / direct);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::TimesReporter reporter(benchsupport::TimesReporter::Clock::Real);
    return benchsupport::runAndPrintRatios(argc, argv, reporter, printRatios);
}
