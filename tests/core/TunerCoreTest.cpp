// The core every front end drives: what a block does to the input level and
// the analysis, what a readout takes, and the readout schedule on audio
// time. Both analyses, through the factory, as the front ends get them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "strum/StrumSignals.hpp"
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

// Where the reading's frequency lies above targetHz, in cents.
double centsAbove(const ReadoutResult& reading, double targetHz)
{
    return 1200.0 * std::log2(reading.note.frequencyHz / targetHz);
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

// A reading is also named as the instrument tuner names it, against the
// choice or definition set last and the reference of the moment.
TEST_P(TunerCoreTest, NamesReadingsAsTheInstrumentChosenLast)
{
    ReadoutResult shown = tune(110.0f * 1.01f, 1.0f);  // A2 +17.2 cents
    ASSERT_TRUE(shown.hasInstrumentReading);
    EXPECT_STREQ(shown.instrument.noteText, "A2");
    EXPECT_EQ(shown.instrument.stringNumber, 0) << "chromatic";
    EXPECT_NEAR(shown.instrument.deviationCents, centsAbove(shown, 110.0), 1e-3);

    InstrumentChoice dropD;
    dropD.tuningIndex = tuningChoiceIndex("guitar-drop-d");
    dropD.capoFrets = 2;  // D2 A2 .. become E2 B2 ..
    core.setInstrumentChoice(dropD);
    EXPECT_EQ(core.getInstrumentChoice(), dropD);
    shown = tune(110.0f * 1.01f, 1.0f);
    ASSERT_TRUE(shown.hasInstrumentReading);
    EXPECT_STREQ(shown.instrument.noteText, "B2") << "the nearest string, A2 raised by the capo";
    EXPECT_EQ(shown.instrument.stringNumber, 5);
    EXPECT_NEAR(shown.instrument.deviationCents,
                centsAbove(shown, 440.0 * std::pow(2.0, -22.0 / 12.0)), 1e-3);

    Tuning sweetened = *Tuning::fromText("sweet", "E2 A2-3").value;
    core.setInstrumentDefinition({sweetened, Temperament{}});
    core.setReferencePitch(442.0f);
    shown = tune(110.0f, 1.0f);
    ASSERT_TRUE(shown.hasInstrumentReading);
    EXPECT_EQ(shown.instrument.stringNumber, 1);
    // 442 Hz puts A2 at 110.5 Hz, 3 cents flat of it at 110.31 Hz.
    EXPECT_NEAR(shown.instrument.targetHz, 110.5 * std::pow(2.0, -3.0 / 1200.0), 0.01);
    EXPECT_NEAR(shown.instrument.deviationCents, centsAbove(shown, shown.instrument.targetHz),
                1e-3);

    core.stop();
    EXPECT_FALSE(core.readout().hasInstrumentReading) << "a status names nothing";
}

// A core given a strum analysis reads every string of the tuning while the
// choice's strum mode is on, and only then; a chromatic choice reads none.
TEST(TunerCoreStrums, ReadsThePlayedStringsWhileStrumsAreOn)
{
    TunerCore core{createTunerAnalysis(kPreciseAnalysisName), createStrumAnalysis()};
    ASSERT_TRUE(core.readsStrums());
    core.setSampleRate(kRateHz);
    core.start();
    const std::vector<double> targetsHz = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
    const std::vector<float> chord =
        testing::strum({{0, 4.0, 0.0}, {1, -6.0, 0.01}, {2, 2.0, 0.02}}, targetsHz, 1.5, kRateHz);

    InstrumentChoice choice;
    choice.tuningIndex = tuningChoiceIndex("guitar-standard");
    auto lastReadout = [&](const std::vector<float>& input) {
        ReadoutResult last;
        ReadoutSchedule schedule{int64_t(kRateHz)};
        for (size_t done = 0; done + 64 <= input.size(); done += 64) {
            core.processBlock(input.data() + done, nullptr, 64);
            if (schedule.advancePast(int64_t(done + 64)) > 0)
                last = core.readout();
        }
        return last;
    };
    EXPECT_FALSE(lastReadout(chord).hasStrumReading) << "strums are off";

    choice.strum = StrumMode::On;
    core.setInstrumentChoice(choice);
    const ReadoutResult read = lastReadout(chord);
    ASSERT_TRUE(read.hasStrumReading);
    ASSERT_EQ(read.strum.stringCount, 6);
    const double playedCents[] = {4.0, -6.0, 2.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(read.strum.strings[size_t(i)].sounding) << "string " << i;
        EXPECT_NEAR(read.strum.strings[size_t(i)].deviationCents, playedCents[i], 1.5) << i;
    }
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(read.strum.strings[size_t(i)].sounding) << "not played: " << i;

    choice.tuningIndex = kChromaticTuningIndex;
    core.setInstrumentChoice(choice);
    EXPECT_FALSE(lastReadout(chord).hasStrumReading) << "chromatic has no strings";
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

// Where a readout falls between two frames, the first frame after it is the
// one that makes it due (33 ms at 44100 Hz is frame 1455.3).
TEST(ReadoutSchedule, CountsTheFramesUntilTheNextReadoutIsDue)
{
    ReadoutSchedule schedule(44100, 33);
    EXPECT_EQ(schedule.framesUntilDue(0), 1456);
    EXPECT_EQ(schedule.framesUntilDue(1455), 1);
    EXPECT_FALSE(schedule.dueBy(1455));
    EXPECT_EQ(schedule.framesUntilDue(1456), 0);
    EXPECT_TRUE(schedule.dueBy(1456));
    schedule.advance();
    EXPECT_EQ(schedule.framesUntilDue(1456), 2911 - 1456);  // 66 ms: frame 2910.6
    EXPECT_EQ(ReadoutSchedule(0).framesUntilDue(0), INT64_MAX);
}

}  // namespace
}  // namespace tuner
