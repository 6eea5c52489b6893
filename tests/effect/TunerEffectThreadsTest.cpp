// The effects' threads as a host runs them: an audio thread processing
// blocks, the user-interface thread running the editor's readout and
// reading the reported level and the parameters' values and displays, and
// a third thread sending parameter changes (hosts automate from their audio
// thread). Both tuners; "Tuner Precise" has seven parameters (its Tuning
// and Strum changes also hand the strum analysis its strings on the
// readout thread while the audio thread feeds it), "Tuner" none.
// And two threads setting different instrument parameters of "Tuner
// Precise" at once: neither change is lost, and the core ends with both. No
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
#include "tuner/effect/InstrumentParameters.hpp"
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
    constexpr int32_t kIndices = 8;         // every parameter of both, and one beyond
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
        const float values[] = {0.75f, 0.1f, 0.5f, 1.0f, 0.0f, 0.33f, 0.9f};
        int64_t change = 0;
        while (!stop.load()) {
            const int32_t index = static_cast<int32_t>(change % kIndices);
            record->setParameter(record, index, values[change % 7]);
            (void)record->getParameter(record, index);
            ++change;
            std::this_thread::yield();
        }
    });

    int readings = 0;
    float level = 0.0f;
    while (readings < 5 && blocks.load() < kBlockLimit) {
        level = std::max(level, editor->getInputLevel());
        // What the editor's idle runs, and what a host's generic controls ask.
        const tuner::ReadoutResult result = effect->getCore().readout();
        for (int32_t index = 0; index < kIndices; ++index) {
            char display[tuner::InstrumentParameters::kTextBytes] = "";
            (void)record->getParameter(record, index);
            dispatch(record, effGetParamDisplay, index, 0, display);
        }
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

// Each thread steps its own parameter through every value many times,
// checking after each change that its parameter holds it (only that thread
// sets it, so anything else is the other thread's change overwriting it
// with an older choice), and ends on a value of its own; the core must end
// with both.
TEST(PreciseTunerEffectThreads, TwoThreadsSettingDifferentParametersLoseNoChange)
{
    auto* effect = new tuner::PreciseTunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    constexpr int kRounds = 2000;
    auto stepThrough = [record](int32_t index, int32_t steps, int32_t finalStep, int* lost) {
        for (int round = 0; round < kRounds; ++round)
            for (int32_t step = 0; step < steps; ++step) {
                const float value = float(step) / float(steps - 1);
                record->setParameter(record, index, value);
                if (std::fabs(record->getParameter(record, index) - value) > 1e-6f)
                    ++*lost;
            }
        record->setParameter(record, index, float(finalStep) / float(steps - 1));
    };
    int lostTunings = 0;
    int lostKeys = 0;
    std::thread tuning(stepThrough, tuner::PreciseTunerEffect::kTuningIndex, 24, 17, &lostTunings);
    std::thread key(stepThrough, tuner::PreciseTunerEffect::kKeyIndex, 12, 5, &lostKeys);
    std::thread reader([record] {
        for (int round = 0; round < kRounds; ++round) {
            char display[tuner::InstrumentParameters::kTextBytes] = "";
            dispatch(record, effGetParamDisplay, tuner::PreciseTunerEffect::kTuningIndex, 0,
                     display);
            dispatch(record, effGetParamDisplay, tuner::PreciseTunerEffect::kKeyIndex, 0, display);
        }
    });
    tuning.join();
    key.join();
    reader.join();

    EXPECT_EQ(lostTunings, 0);
    EXPECT_EQ(lostKeys, 0);
    const tuner::InstrumentChoice choice = effect->instrumentChoice();
    EXPECT_EQ(choice.tuningIndex, 17);
    EXPECT_EQ(choice.keyPitchClass, 5);
    EXPECT_EQ(effect->getCore().getInstrumentChoice(), choice);
    dispatch(record, effClose);
}

}  // namespace
