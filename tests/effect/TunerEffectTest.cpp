// The tuner effect from the inside: driven through its record as a host
// drives it, observed through the analyzer it feeds (with the pitch readout
// the editor runs) and the level it reports to its editor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "tuner/editor/TunerEditor.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace {

using namespace vst2;
using tuner::AnalyzerState;
using vst2test::dispatch;
using vst2test::testHostCallback;

constexpr float kPi = 3.14159265358979f;

// Each test gets a fresh effect, built directly instead of loaded as a plug-in. Audio and host
// requests go in through the record, and results are read from two places: the analyzer, for its
// state and pitch, and the editor, for the input level.
class TunerEffectInside : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here deletes the effect. TearDown closes it through the record, so a test must
        // not send effClose itself, and record and editor are not to be used after that.
        effect = new tuner::TunerEffect(testHostCallback);
        record = effect->getAeffect();
        editor = static_cast<tuner::TunerEditor*>(effect->getEditor());
        // A fatal failure in SetUp skips the test body but still runs TearDown, so the effect is
        // closed in that case too.
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override { dispatch(record, effClose); }

    // "Tuner" runs the standard analysis: its analyzer shows what the effect
    // did to it.
    tuner::PitchAnalyzer& analyzer()
    {
        // The cast is unchecked: it holds only as long as TunerEffect's analysis really is a
        // StandardAnalysis.
        return static_cast<tuner::StandardAnalysis&>(effect->getAnalysis()).getAnalyzer();
    }

    // Sends frames samples of a sine through processReplacing, in blocks.
    void feedSine(float frequencyHz, float sampleRateHz, int32_t frames, int32_t blockFrames = 1024)
    {
        // The last block is cut to what is left: 3000 frames go out as 1024, 1024 and 952. The
        // counter phase is not reset between calls, so a second call continues the same sine
        // without a jump.
        std::vector<float> input(blockFrames);
        std::vector<float> output(blockFrames);
        for (int32_t done = 0; done < frames; done += blockFrames) {
            const int32_t count = std::min(blockFrames, frames - done);
            for (int32_t i = 0; i < count; ++i)
                input[i] = 0.5f * std::sin(2.0f * kPi * frequencyHz * static_cast<float>(phase++) /
                                           sampleRateHz);
            process(input.data(), output.data(), count);
        }
    }
    void process(float* input, float* output, int32_t frames)
    {
        // One input and one output channel. The pointer arrays live only for the duration of the
        // call.
        float* inputs[] = {input};
        float* outputs[] = {output};
        record->processReplacing(record, inputs, outputs, frames);
    }
    // The frequency of a reading line such as "F=439.9Hz", NaN for anything else.
    static float shownHz(const tuner::ReadoutResult& result)
    {
        // NaN makes the caller's EXPECT_NEAR fail, since no comparison with NaN holds, so a
        // message in place of a reading cannot pass as a frequency.
        float hz = std::numeric_limits<float>::quiet_NaN();
        if (result.kind != tuner::ReadoutKind::Reading ||
            std::sscanf(result.firstLine, "F=%fHz", &hz) != 1)
            return std::numeric_limits<float>::quiet_NaN();
        return hz;
    }
    // What the editor's idle would show for the block the analyzer holds.
    tuner::ReadoutResult readout()
    {
        // A new zero for every call, so no earlier reading carries over into the next.
        float shown = 0.0f;
        return tuner::runPitchReadout(analyzer(), 0.0f, shown);
    }

    tuner::TunerEffect* effect = nullptr;
    AEffect* record = nullptr;
    tuner::TunerEditor* editor = nullptr;
    // Samples sent so far by feedSine, counted over the whole test.
    int64_t phase = 0;
};

TEST_F(TunerEffectInside, CollectsAt44100FromConstructionOn)
{
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Collecting);
    EXPECT_EQ(analyzer().getSampleRate(), 44100.0f);
    // 3528 samples are 0.08 s at 44100 Hz.
    EXPECT_EQ(analyzer().getSamplesNeeded(), 3528);
    EXPECT_FALSE(effect->editorCreationFailed());

    // More than the 3528 needed: three blocks of 1024 give 3072, and the fourth fills the
    // analyzer's block.
    feedSine(440.0f, 44100.0f, 4096);
    const tuner::ReadoutResult result = readout();
    ASSERT_EQ(result.kind, tuner::ReadoutKind::Reading) << result.firstLine << result.secondLine;
    EXPECT_NEAR(shownHz(result), 440.0f, 0.5f) << result.firstLine;
}

TEST_F(TunerEffectInside, ResumeRestartsCollectionAtTheHostsRate)
{
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(analyzer().getSampleRate(), 44100.0f) << "the rate waits for the next resume";
    // effMainsChanged with value 1 resumes the effect, with 0 it suspends it.
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(analyzer().getSampleRate(), 48000.0f);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Collecting);

    feedSine(330.0f, 48000.0f, 4096);
    const tuner::ReadoutResult result = readout();
    ASSERT_EQ(result.kind, tuner::ReadoutKind::Reading);
    // At the old rate the same block would read 330 * 44100 / 48000 = 303 Hz.
    EXPECT_NEAR(shownHz(result), 330.0f, 0.5f) << result.firstLine;
}

TEST_F(TunerEffectInside, ANewRateWhileResumedWaitsForTheNextResume)
{
    dispatch(record, effMainsChanged, 0, 1);
    // Neither half fills the block of 3528 alone, but together they give 4096. Full below
    // therefore means that the first 2048 samples outlived the rate change.
    feedSine(440.0f, 44100.0f, 2048);
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(analyzer().getSampleRate(), 44100.0f);
    feedSine(440.0f, 44100.0f, 2048);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Full) << "collection went on undisturbed";
    // There is no suspend in between: a second resume alone is enough to take over the waiting
    // rate.
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(analyzer().getSampleRate(), 96000.0f);
}

TEST_F(TunerEffectInside, EveryResumeStartsAnEmptyBlock)
{
    dispatch(record, effMainsChanged, 0, 1);
    feedSine(440.0f, 44100.0f, 3000);
    dispatch(record, effMainsChanged, 0, 1);
    feedSine(440.0f, 44100.0f, 3000);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Collecting)
        << "3000 + 3000 samples would fill a block of 3528 had the second resume kept the first";
    // 3000 + 528 is exactly 3528, so the block must be full with its last sample and not one
    // later.
    feedSine(440.0f, 44100.0f, 528);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Full);
}

TEST_F(TunerEffectInside, SuspendMakesTheAnalyzerInactiveWhileAudioStillPasses)
{
    dispatch(record, effMainsChanged, 0, 1);
    dispatch(record, effMainsChanged, 0, 0);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Inactive);
    EXPECT_EQ(analyzer().getSamplesNeeded(), 0) << "the buffer was released";

    float input[] = {0.25f, -0.5f};
    float output[] = {0.0f, 0.0f};
    process(input, output, 2);
    // Exact comparison is right here, because the samples are copied and not computed. The level
    // is 0.5 because the magnitude of -0.5 counts.
    EXPECT_EQ(output[0], 0.25f);
    EXPECT_EQ(output[1], -0.5f);
    EXPECT_EQ(editor->getInputLevel(), 0.5f);
    EXPECT_STREQ(readout().secondLine, "Active");
}

TEST_F(TunerEffectInside, ReportsTheLargestMagnitudeNeverANaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN stands in the middle on purpose: a running maximum that became NaN there would stay
    // so, as no later sample compares greater than NaN.
    float input[] = {0.1f, -0.7f, nan, 0.7f, -0.3f};
    float output[5] = {};
    process(input, output, 5);
    EXPECT_EQ(editor->getInputLevel(), 0.7f);
    EXPECT_TRUE(std::isnan(output[2])) << "the NaN is copied through";

    // A block without a single usable sample must leave the stored level alone, neither clearing
    // it nor turning it into NaN.
    float onlyNaN[] = {nan};
    process(onlyNaN, output, 1);
    EXPECT_EQ(editor->getInputLevel(), 0.7f) << "the level keeps its maximum until the idle";
    float louder[] = {-0.9f};
    process(louder, output, 1);
    EXPECT_EQ(editor->getInputLevel(), 0.9f);
}

TEST_F(TunerEffectInside, ABlockOfNoFramesTouchesNothing)
{
    float input[] = {0.5f};
    // -2 is neither the input nor silence, so both a copied sample and a cleared output would
    // show.
    float output[] = {-2.0f};
    // The smallest int32_t has no positive counterpart, so code that negated the frame count would
    // overflow on it.
    for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        process(input, output, frames);
        EXPECT_EQ(output[0], -2.0f) << frames << " frames";
    }
    EXPECT_EQ(editor->getInputLevel(), 0.0f);
    EXPECT_EQ(analyzer().getState(), AnalyzerState::Collecting);

    // Two forms of missing buffers: channel arrays whose entries are null, then no arrays at all.
    // The count of 64 is valid, so only the pointers can stop the processing.
    float* none[] = {nullptr};
    record->processReplacing(record, none, none, 64);
    record->processReplacing(record, nullptr, nullptr, 64);
    EXPECT_EQ(editor->getInputLevel(), 0.0f) << "missing buffers count as no frames";
}

TEST_F(TunerEffectInside, ANewEditorHasNoLevelNoFrequencyAndNoWindow)
{
    EXPECT_TRUE(editor->isUsable());
    EXPECT_EQ(editor->getInputLevel(), 0.0f);
    EXPECT_EQ(editor->getShownFrequency(), 0.0f);
    EXPECT_FALSE(editor->isOpened());
    // Compared as a whole, so an additional flag fails the test just as a missing one does.
    EXPECT_EQ(record->flags, effFlagsHasEditor | effFlagsCanReplacing);
}

// Reports levels straight to the editor, without audio, so that the editor's own rule is tested
// apart from the peak search in the effect. It stands outside the fixture and so closes its effect
// itself.
TEST(TunerEditorLevel, KeepsOnlyLargerLevelsAndNeverANaN)
{
    tuner::TunerEffect* effect = new tuner::TunerEffect(testHostCallback);
    auto* editor = static_cast<tuner::TunerEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    struct Step {
        float reported;
        float stored;
    };
    // The steps build on each other, since the stored level carries over from row to row: equal,
    // smaller, NaN and negative reports leave 0.25 in place. Infinity comes last because nothing
    // could exceed it afterwards.
    const Step steps[] = {
        {0.25f, 0.25f},
        {0.25f, 0.25f},
        {0.125f, 0.25f},
        {std::numeric_limits<float>::quiet_NaN(), 0.25f},
        {-1.0f, 0.25f},
        {0.5f, 0.5f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}};
    for (const Step& step : steps) {
        editor->reportInputLevel(step.reported);
        EXPECT_EQ(editor->getInputLevel(), step.stored) << "after reporting " << step.reported;
    }
    dispatch(effect->getAeffect(), effClose);
}

}  // namespace
