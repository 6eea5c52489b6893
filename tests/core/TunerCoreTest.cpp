// The core every front end drives: what a block does to the input level and
// the analysis, what a readout takes, and the readout schedule on audio
// time. Both analyses, through the factory, as the front ends get them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/core/ReadoutSchedule.hpp"
#include "tuner/core/TunerCore.hpp"

namespace tuner {
namespace {

constexpr float kRateHz = 48000.0f;

std::vector<float> sine(float frequencyHz, float amplitude, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] =
            amplitude * float(std::sin(6.283185307179586 * frequencyHz * i / kRateHz));
    return samples;
}

class TunerCoreTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        core.setSampleRate(kRateHz);
        core.start();
    }

    // Feeds a tone in blocks of 64 frames with a readout every 100 ms, as a
    // host would; answers the last readout that showed something.
    ReadoutResult tune(float frequencyHz, float seconds)
    {
        const std::vector<float> tone = sine(frequencyHz, 0.5f, int(kRateHz * seconds));
        ReadoutResult shown;
        ReadoutSchedule schedule{int64_t(kRateHz)};
        for (size_t done = 0; done + 64 <= tone.size(); done += 64) {
            core.processBlock(tone.data() + done, nullptr, 64);
            if (schedule.advancePast(int64_t(done + 64)) > 0) {
                const ReadoutResult result = core.readout();
                if (result.kind != ReadoutKind::Nothing)
                    shown = result;
            }
        }
        return shown;
    }

    TunerCore core{createTunerAnalysis(GetParam())};
};

TEST_P(TunerCoreTest, ABlockPassesThroughAndRaisesTheInputLevelToItsPeak)
{
    std::vector<float> block = {0.1f, -0.6f, 0.3f, NAN};
    std::vector<float> out(block.size());
    EXPECT_EQ(core.processBlock(block.data(), out.data(), 3), 0.6f);
    EXPECT_EQ(core.getInputLevel(), 0.6f);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3),
              std::vector<float>(block.begin(), block.begin() + 3));
    EXPECT_EQ(core.processBlock(block.data() + 3, out.data() + 3, 1), 0.0f) << "NaN is no peak";
    EXPECT_TRUE(std::isnan(out[3])) << "but it is copied through";
    EXPECT_EQ(core.processBlock(nullptr, nullptr, 64), 0.0f);
    EXPECT_EQ(core.getInputLevel(), 0.6f) << "the level holds its largest peak";
}

TEST_P(TunerCoreTest, AReadoutTakesTheInputLevelAndShowsTheNote)
{
    const ReadoutResult shown = tune(220.0f, 1.0f);
    ASSERT_EQ(shown.kind, ReadoutKind::Reading) << shown.firstLine << " " << shown.secondLine;
    EXPECT_EQ(shown.status, ReadoutStatus::Reading);
    EXPECT_STREQ(shown.note.noteName, "A ");
    EXPECT_NEAR(core.getShownFrequency(), 220.0f, 0.5f);
    EXPECT_EQ(core.getInputLevel(), 0.0f) << "the readout took it";

    core.clearShownFrequency();
    EXPECT_EQ(core.getShownFrequency(), 0.0f);
}

TEST_P(TunerCoreTest, NamesAgainstTheReferencePitchAndStopsToNotActive)
{
    core.setReferencePitch(500.0f);
    EXPECT_EQ(core.getReferencePitch(), 480.0f) << "taken into 400..480";
    core.stop();
    const ReadoutResult result = core.readout();
    EXPECT_EQ(result.status, ReadoutStatus::NotActive);
    EXPECT_STREQ(result.firstLine, "Not");
    EXPECT_STREQ(result.secondLine, "Active");
}

INSTANTIATE_TEST_SUITE_P(BothAnalyses, TunerCoreTest,
                         ::testing::Values(kStandardAnalysisName, kPreciseAnalysisName));

TEST(ReadoutSchedule, FallsEveryIntervalOfAudioWithoutDrift)
{
    const struct {
        int64_t rateHz;
        int64_t intervalMs;
        int64_t frames;
        int64_t readouts;
    } rows[] = {
        {44100, 100, 4409, 0},
        {44100, 100, 4410, 1},
        {44100, 100, 44100 * 3600, 36000},  // an hour, to the readout
        {48000, 100, 4800 * 7 + 1, 7},
        {22050, 33, 22050, 30},
        {96000, 0, 96000, 1000},  // an interval below 1 ms counts as 1
        {0, 100, 1000000, 0},     // no rate, no readouts
    };
    for (const auto& row : rows) {
        ReadoutSchedule schedule(row.rateHz, row.intervalMs);
        EXPECT_EQ(schedule.advancePast(row.frames), row.readouts)
            << row.rateHz << " Hz, every " << row.intervalMs << " ms, " << row.frames << " frames";
    }
}

TEST(ReadoutSchedule, DueByCountsTheBoundaryDueBeforeDoesNot)
{
    ReadoutSchedule schedule(44100, 100);
    EXPECT_TRUE(schedule.dueBy(4410));
    EXPECT_FALSE(schedule.dueBefore(4410));
    EXPECT_TRUE(schedule.dueBefore(4411));
    EXPECT_EQ(schedule.nextTimeMs(), 100);
    schedule.advance();
    EXPECT_EQ(schedule.nextTimeMs(), 200);
    schedule.restart();
    EXPECT_EQ(schedule.nextTimeMs(), 100);
}

}  // namespace
}  // namespace tuner
