// The cost of the tuner's audio path: processReplacing on 1024-frame blocks
// against a plain loop that copies the block and tracks its peak, measured
// in the same run. The target is at most twice the plain loop. The ratios
// are printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tuner/effect/TunerEffect.hpp"

namespace {

constexpr int32_t kFrames = 1024;

intptr_t silentHost(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

std::vector<float> testSignal()
{
    std::vector<float> signal(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        signal[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
    return signal;
}

// The reference: what any pass-through with a level meter has to do.
void copyAndTrackPeak(const float* input, float* output, int32_t frames, float& peak)
{
    float largest = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float x = input[i];
        const float magnitude = std::fabs(x);
        if (magnitude > largest)
            largest = magnitude;
        output[i] = x;
    }
    peak = largest;
}

void BM_ReferenceCopyAndPeak(benchmark::State& state)
{
    std::vector<float> input = testSignal();
    std::vector<float> output(kFrames);
    float peak = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(input.data());
        copyAndTrackPeak(input.data(), output.data(), kFrames, peak);
        benchmark::DoNotOptimize(peak);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReferenceCopyAndPeak);

// keepCollecting: the editor is open and its idle hands every full block
// back at once (the worst case: every sample is stored). Otherwise the
// editor is closed and the analyzer stays Full after its first block.
void processBlocks(benchmark::State& state, bool keepCollecting)
{
    auto* effect = new tuner::TunerEffect(silentHost);
    vst2::AEffect* record = effect->getAeffect();
    record->dispatcher(record, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    tuner::PitchAnalyzer& analyzer = effect->getAnalyzer();

    std::vector<float> input = testSignal();
    std::vector<float> output(kFrames);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    for (auto _ : state) {
        if (keepCollecting && analyzer.getState() != tuner::AnalyzerState::Collecting)
            analyzer.restart();
        record->processReplacing(record, inputs, outputs, kFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    record->dispatcher(record, vst2::effClose, 0, 0, nullptr, 0.0f);
}

void BM_TunerProcessCollecting(benchmark::State& state)
{
    processBlocks(state, true);
}
BENCHMARK(BM_TunerProcessCollecting);

void BM_TunerProcessEditorClosed(benchmark::State& state)
{
    processBlocks(state, false);
}
BENCHMARK(BM_TunerProcessEditorClosed);

// Prints each tuner benchmark's CPU time as a multiple of the reference's
// (CPU time: the machine may be shared, and waiting is not work). With
// repetitions the means are compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                nanoseconds[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = nanoseconds.find("BM_ReferenceCopyAndPeak");
        if (reference == nanoseconds.end() || reference->second <= 0.0)
            return;
        for (const auto& [name, time] : nanoseconds)
            if (name != reference->first)
                std::printf("%s / BM_ReferenceCopyAndPeak = %.2f (target <= 2.00)\n", name.c_str(),
                            time / reference->second);
    }

private:
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
