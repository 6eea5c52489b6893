// The effects' threads as a host runs them: an audio thread processing
// blocks, the user-interface thread running the editor's readout and
// reading the reported level and the parameters' values and displays, and
// a third thread sending parameter changes (hosts automate from their audio
// thread). Both tuners; "Tuner Precise" has a parameter, "Tuner" none. No
// lock exists; ThreadSanitizer checks the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "PluginLoader.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/TunerEditor.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace {

using namespace vst2;
using vst2test::dispatch;
using vst2test::testHostCallback;

struct TunerKind {
    const char* name;
    std::function<tuner::TunerEffect*()> create;
};

void PrintTo(const TunerKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class TunerEffectThreads : public ::testing::TestWithParam<TunerKind> {};

TEST_P(TunerEffectThreads, AudioEditorAndParameterThreadsShareTheEffectWithoutLocks)
{
    tuner::TunerEffect* effect = GetParam().create();
    AEffect* record = effect->getAeffect();
    auto* editor = static_cast<tuner::TunerEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    dispatch(record, effMainsChanged, 0, 1);

    constexpr int64_t kBlockLimit = 20000;  // ends the test should readings never come
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};

    std::thread audio([&] {
        std::vector<float> input(512);
        std::vector<float> output(512);
        int64_t phase = 0;
        while (!stop.load() && blocks.load() < kBlockLimit) {
            for (float& x : input)
                x = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f *
                                    static_cast<float>(phase++ % 44100) / 44100.0f);
            float* inputs[] = {input.data()};
            float* outputs[] = {output.data()};
            record->processReplacing(record, inputs, outputs, 512);
            blocks.fetch_add(1);
        }
    });
    std::thread parameters([&] {
        int32_t index = 0;
        while (!stop.load()) {
            record->setParameter(record, index, 0.75f);
            (void)record->getParameter(record, index);
            index = (index + 1) % 4;
            std::this_thread::yield();
        }
    });

    int readings = 0;
    float level = 0.0f;
    while (readings < 5 && blocks.load() < kBlockLimit) {
        level = std::max(level, editor->getInputLevel());
        // What the editor's idle runs, and what a host's generic controls ask.
        const tuner::ReadoutResult result = effect->getCore().readout();
        char display[vst2::kVstMaxParamStrLen + 1] = "";
        (void)record->getParameter(record, 0);
        dispatch(record, effGetParamDisplay, 0, 0, display);
        if (result.kind == tuner::ReadoutKind::Reading) {
            float hz = 0.0f;
            ASSERT_EQ(std::sscanf(result.firstLine, "F=%fHz", &hz), 1) << result.firstLine;
            EXPECT_NEAR(hz, 440.0f, 1.0f) << result.firstLine;
            ++readings;
        }
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    parameters.join();

    EXPECT_EQ(readings, 5) << "readings after " << blocks.load() << " blocks";
    EXPECT_NEAR(level, 0.5f, 0.001f) << "the audio thread's peaks reach the editor";
    dispatch(record, effClose);
}

INSTANTIATE_TEST_SUITE_P(
    BothTuners, TunerEffectThreads,
    ::testing::Values(TunerKind{"Tuner", [] { return new tuner::TunerEffect(testHostCallback); }},
                      TunerKind{"TunerPrecise",
                                [] { return new tuner::PreciseTunerEffect(testHostCallback); }}),
    [](const ::testing::TestParamInfo<TunerKind>& info) { return std::string(info.param.name); });

}  // namespace
