// The cost of the tuner's audio path: processReplacing of tuner.so on
// 1024-frame blocks, loaded with dlopen and driven through its record as a
// host drives it, against a plain loop that copies the block and tracks its
// peak, measured in the same run. The target is at most twice the plain
// loop. The ratios are printed after the table.
//
// Each iteration times 14 blocks on the thread's CPU clock (manual time),
// so that what a benchmark does between iterations to keep the analyzer
// collecting is not counted, and neither is time the thread spends waiting
// for the processor (the machine may be shared).
//
//   tuner_effect_bench [--plugin=PATH] [benchmark options]
//
// PATH defaults to the tuner.so of this build; another build's module can
// be measured against the same reference.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchOptions.hpp"
#include "tuner/analysis/display/BlockPeak.hpp"
#include "vst2/AEffect.hpp"

namespace {

constexpr int32_t kFrames = 1024;
// At this rate the analyzer's block is 2 x 192000 / 25 = 15360 samples:
// after one block off the clock it still takes all samples of 14 more.
constexpr float kSampleRateHz = 96000.0f;
constexpr int kBlocksPerIteration = 6;

const char* pluginPath = TUNER_PLUGIN_PATH;

intptr_t silentHost(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

intptr_t dispatch(vst2::AEffect* effect, int32_t opcode, intptr_t value = 0, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
}

std::vector<float> testSignal()
{
    std::vector<float> signal(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        signal[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
    return signal;
}

// The reference: what any pass-through with a level meter has to do, the
// tuner's own copy-and-peak loop (compiled in the analysis library, so that
// inlining into the benchmark cannot change how the compiler builds it).
float copyAndTrackPeak(const float* input, float* output, int32_t frames)
{
    return tuner::copyThroughAndMeasurePeak(input, frames, output);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Per iteration: prepare(), untimed, then processBlock() kBlocksPerIteration
// times on the clock.
template <typename Prepare, typename ProcessBlock>
void timeBlocks(benchmark::State& state, Prepare prepare, ProcessBlock processBlock)
{
    for (auto _ : state) {
        prepare();
        const double start = threadCpuSeconds();
        for (int block = 0; block < kBlocksPerIteration; ++block) {
            processBlock();
            benchmark::ClobberMemory();
        }
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerIteration * kFrames);
}

void BM_ReferenceCopyAndPeak(benchmark::State& state)
{
    std::vector<float> input = testSignal();
    std::vector<float> output(kFrames);
    timeBlocks(
        state, [] {},
        [&] {
            benchmark::DoNotOptimize(input.data());
            benchmark::DoNotOptimize(copyAndTrackPeak(input.data(), output.data(), kFrames));
        });
}
BENCHMARK(BM_ReferenceCopyAndPeak)->UseManualTime();

// tuner.so loaded for one benchmark, and one effect of it, resumed.
class LoadedTuner {
public:
    explicit LoadedTuner(float sampleRateHz)
    {
        module = dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL);
        auto* entry =
            module != nullptr
                ? reinterpret_cast<vst2::VstPluginMainProc>(dlsym(module, "VSTPluginMain"))
                : nullptr;
        effect = entry != nullptr ? entry(silentHost) : nullptr;
        if (effect == nullptr)
            return;
        dispatch(effect, vst2::effSetSampleRate, 0, sampleRateHz);
        dispatch(effect, vst2::effSetBlockSize, kFrames);
        dispatch(effect, vst2::effMainsChanged, 1);
    }
    ~LoadedTuner()
    {
        if (effect != nullptr)
            dispatch(effect, vst2::effClose);
        if (module != nullptr)
            dlclose(module);
    }
    vst2::AEffect* get() const { return effect; }

private:
    void* module = nullptr;
    vst2::AEffect* effect = nullptr;
};

// keepCollecting: the analyzer stores every sample, as while the editor is
// open and its idle hands every full block back. Before each iteration, off
// the clock, a resume starts a new analyzer block and one block goes in, so
// that the timed blocks meet the analyzer as a running host's do. Otherwise
// the editor is closed and the analyzer stays full after its first block.
void processBlocks(benchmark::State& state, bool keepCollecting)
{
    LoadedTuner tuner(kSampleRateHz);
    vst2::AEffect* record = tuner.get();
    if (record == nullptr) {
        state.SkipWithError((std::string("Cannot load ") + pluginPath).c_str());
        return;
    }
    std::vector<float> input = testSignal();
    std::vector<float> output(kFrames);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    timeBlocks(
        state,
        [&] {
            if (keepCollecting) {
                dispatch(record, vst2::effMainsChanged, 1);
                record->processReplacing(record, inputs, outputs, kFrames);
            }
        },
        [&] { record->processReplacing(record, inputs, outputs, kFrames); });
}

void BM_TunerProcessCollecting(benchmark::State& state)
{
    processBlocks(state, true);
}
BENCHMARK(BM_TunerProcessCollecting)->UseManualTime();

void BM_TunerProcessEditorClosed(benchmark::State& state)
{
    processBlocks(state, false);
}
BENCHMARK(BM_TunerProcessEditorClosed)->UseManualTime();

// Prints each tuner benchmark's time (the manual time of its timed blocks)
// as a multiple of the reference's. With repetitions the means are compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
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
    if (const char* path = benchsupport::takeOptionValue(argc, argv, "--plugin="))
        pluginPath = path;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
