// The readout as the editor runs it: an analyzer fed with samples, one call
// per idle.
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/standard/PeriodSearch.hpp"

namespace tuner {
namespace {

constexpr float kThreshold = kTunerLevelThreshold;

// Stands in for the editor: tests push samples, then call idle() for one readout. shownFrequency
// lives here because runPitchReadout both reads and updates it, so it carries the smoothing from
// one idle to the next, and 0 means that nothing is shown. Setting the rate in SetUp starts
// collecting at once, with blocks of 3528 samples.
class Readout : public ::testing::Test {
protected:
    void SetUp() override { analyzer.setSampleRate(44100.0f); }

    void push(const std::vector<float>& samples)
    {
        for (float sample : samples) {
            analyzer.pushSample(sample);
        }
    }
    void push(float value, int32_t count)
    {
        push(std::vector<float>(static_cast<size_t>(count), value));
    }

    // The level only moves the meter, so tests that look at the reading leave it at 0.
    ReadoutResult idle(float inputLevel = 0.0f)
    {
        return runPitchReadout(analyzer, inputLevel, shownFrequency);
    }

    // Joins both lines with a bar, so that one comparison covers them and still shows where the
    // first ends.
    static std::string lines(const ReadoutResult& result)
    {
        return std::string(result.firstLine) + "|" + result.secondLine;
    }

    PitchAnalyzer analyzer{kThreshold};
    float shownFrequency = 0.0f;
};

TEST_F(Readout, SineOf440HzReadsAFractionBelowA4)
{
    const std::vector<float> block = testing::sine(440.0, 44100.0, 3528);
    push(block);

    // The steps on this block: the lobe ends at lag 26, the first peak is at
    // 100, and the walk goes 201, 401, 802 to 1604 = 16 periods.
    analyzer.analyze();
    int32_t n = 0;
    float maxAbs = 0.0f;
    const float* r = analyzer.getCorrelation(n, maxAbs);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(findFirstNegativeLag(r, n), 26);
    const int32_t peak = findPeriodPeak(r, n);
    EXPECT_EQ(peak, 100);
    const HarmonicWalk walk = walkHarmonics(r, n, peak);
    EXPECT_EQ(walk.lag, 1604);
    // The next doubling, to about 3208, would leave the 1764 lags, so the walk ends here.
    EXPECT_EQ(walk.periods, 16);

    // The whole readout on the same block (analyze() is done; the readout
    // finds the analyzer Ready and waits, so run it on a fresh one).
    PitchAnalyzer fresh(kThreshold);
    fresh.setSampleRate(44100.0f);
    for (float sample : block) {
        fresh.pushSample(sample);
    }
    const ReadoutResult result = runPitchReadout(fresh, 0.5f, shownFrequency);
    ASSERT_EQ(result.kind, ReadoutKind::Reading);
    EXPECT_STREQ(result.firstLine, "F=439.9Hz");
    EXPECT_STREQ(result.secondLine, "A  (4) -0%");
    // 44100 * 16 / 1604 = 439.90 Hz lies 0.39 cents below 440, and the needle gives that as 100 -
    // 0.39 = 99.61. The second line rounds the same deviation to zero but keeps its minus sign.
    EXPECT_NEAR(result.needleValueCents, 99.6f, 0.05f);
    EXPECT_NEAR(shownFrequency, 44100.0 * 16 / 1604, 1e-3);
    // The note carries the shown frequency, which equals the measured one here because nothing was
    // shown before.
    EXPECT_EQ(result.note.frequencyHz, shownFrequency);
    EXPECT_EQ(result.note.noteIndex, 0);
    EXPECT_EQ(result.note.octave, 4);
    EXPECT_LT(result.note.deviationCents, 0.0f);
    // The meter is logarithmic over three decades: 0.001 is at 0 and 1 at full scale, so 0.5 gives
    // 1 - 0.301 / 3 = 0.90.
    EXPECT_NEAR(result.meterValue, 1.0f + std::log10(0.5f) / 3.0f, 1e-5f);
    // The readout itself sets the analyzer collecting again, so the next block needs no call from
    // outside.
    EXPECT_EQ(fresh.getState(), AnalyzerState::Collecting);
}

TEST_F(Readout, InactiveAnalyzerShowsNotActiveAndStillMovesTheMeter)
{
    analyzer.setSampleRate(0.0f);
    // A non-zero value, so that the status can be seen to clear it.
    shownFrequency = 440.0f;
    for (float level : {0.0f, 0.1f}) {
        const ReadoutResult result = idle(level);
        EXPECT_EQ(result.kind, ReadoutKind::Status);
        EXPECT_EQ(lines(result), "Not|Active");
        // 1 + log10(0.1) / 3 = 2/3. Level 0 has no finite logarithm and must still give 0.
        EXPECT_NEAR(result.meterValue, level > 0 ? 2.0f / 3.0f : 0.0f, 1e-5f);
        EXPECT_EQ(shownFrequency, 0.0f);
    }
}

TEST_F(Readout, WhileCollectingOnlyTheMeterChanges)
{
    // One sample short of a block, so there is nothing to analyse yet.
    push(0.5f, 3527);
    shownFrequency = 440.0f;
    const ReadoutResult result = idle(0.01f);
    EXPECT_EQ(result.kind, ReadoutKind::Nothing);
    EXPECT_NEAR(result.meterValue, 1.0f / 3.0f, 1e-5f);
    // Waiting for samples keeps the shown frequency, whereas a status resets it to 0.
    EXPECT_EQ(shownFrequency, 440.0f);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
}

struct StatusCase {
    const char* what;
    std::vector<float> block;
    const char* expected;
};

// A block of one value with single samples replaced. Indices must lie in 0 to 3527, as they are
// not checked here.
std::vector<float> blockWith(float fill, std::initializer_list<std::pair<int, float>> samples)
{
    std::vector<float> block(3528, fill);
    for (const auto& [index, value] : samples) {
        block[static_cast<size_t>(index)] = value;
    }
    return block;
}

TEST_F(Readout, BlocksWithoutAPitchShowAStatusAndCollectAgain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> loudSecondHalf(3528, 0.0f);
    // Each lag multiplies the first 1764 samples by later ones. With that half at zero the whole
    // function is zero, although the peak of 0.5 passes the threshold.
    for (size_t i = 1764; i < loudSecondHalf.size(); ++i) {
        loudSecondHalf[i] = 0.5f;
    }
    std::vector<float> sineWithNaN = testing::sine(440.0, 44100.0, 3528);
    // Sample 700 lies in the first half of the block and so enters the sum of every lag.
    sineWithNaN[700] = nan;
    // The three texts mark three stages: No Signal when the peak stays below the threshold, Not
    // Detected when the function is zero or not finite, and No Peaks when it is usable but has no
    // period peak. The constant block gives 441 at every lag and never turns negative. The samples
    // of 1e18 overflow because 1764 * 1e36 exceeds the largest float, about 3.4e38.
    const StatusCase cases[] = {
        {"silence", std::vector<float>(3528, 0.0f), "No|Signal"},
        {"quiet noise below the threshold", testing::sine(440.0, 44100.0, 3528, 0.003),
         "No|Signal"},
        {"denormal samples", std::vector<float>(3528, 1e-42f), "No|Signal"},
        {"a constant", std::vector<float>(3528, 0.5f), "No|Peaks"},
        {"a function of zeros (loud only where no lag reaches back)", loudSecondHalf,
         "Not|Detected"},
        {"a NaN sample in a sine", sineWithNaN, "Not|Detected"},
        {"an infinite sample", blockWith(0.1f, {{10, infinity}}), "Not|Detected"},
        {"samples whose function overflows a float", std::vector<float>(3528, 1e18f),
         "Not|Detected"},
        {"only NaN", std::vector<float>(3528, nan), "No|Signal"},
    };
    // All cases share one analyzer, so each relies on the readout before it having returned to
    // Collecting, which the last check of the loop confirms.
    for (const StatusCase& c : cases) {
        shownFrequency = 440.0f;
        push(c.block);
        const ReadoutResult result = idle();
        EXPECT_EQ(result.kind, ReadoutKind::Status) << c.what;
        EXPECT_EQ(lines(result), c.expected) << c.what;
        EXPECT_EQ(shownFrequency, 0.0f) << c.what;
        EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting) << c.what;
    }
}

TEST_F(Readout, ReadingsCloseToTheShownOneAreSmoothedUntilAStatusIntervenes)
{
    const std::vector<float> block = testing::sine(440.0, 44100.0, 3528);
    // Within the range where changes are averaged: (441 + 439.90) / 2 = 440.45, shown as 440.5.
    shownFrequency = 441.0f;
    push(block);
    ReadoutResult result = idle();
    ASSERT_EQ(result.kind, ReadoutKind::Reading);
    EXPECT_NEAR(shownFrequency, (441.0 + 44100.0 * 16 / 1604) / 2, 1e-3);
    EXPECT_STREQ(result.firstLine, "F=440.5Hz");

    // The silent block resets the shown frequency to 0, so the next reading is taken at once.
    // Averaged with 440.45 it would read 440.2 instead of 439.9.
    push(0.0f, 3528);
    EXPECT_EQ(lines(idle()), "No|Signal");
    push(block);
    result = idle();
    EXPECT_STREQ(result.firstLine, "F=439.9Hz");
}

TEST_F(Readout, ClosedEditorLeavesTheBlockWaitingForTheFirstIdle)
{
    // No idle calls while the block fills and long after: the analyzer
    // keeps the first block and drops everything else.
    push(testing::sine(440.0, 44100.0, 3528));
    // Several blocks' worth of another pitch. If any of it replaced the waiting block, the reading
    // below would not be A4.
    push(testing::sine(1000.0, 44100.0, 20000));
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
    const ReadoutResult result = idle();
    EXPECT_STREQ(result.secondLine, "A  (4) -0%");
}

// The same signal pushed in chunks of 1, 64 and 4096 samples, with the
// readout running at the same sample positions (every 4096 samples), must
// read the same: the analyzer's blocks do not depend on the chunking.
TEST_F(Readout, ReadingsDoNotDependOnHowTheInputIsCut)
{
    // A different note in every 4096-sample stretch.
    std::vector<float> signal;
    // Each stretch is longer than a block, so the analyzer fills on its first 3528 samples and
    // drops the other 568. The readout at the end of the stretch then frees it for the next note.
    for (double frequency : {82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 440.0, 97.0}) {
        const std::vector<float> part =
            testing::signal(testing::SignalKind::Harmonics, frequency, 44100.0, 4096, 0.7, 1);
        signal.insert(signal.end(), part.begin(), part.end());
    }
    std::vector<std::vector<std::string>> readingsPerChunking;
    for (size_t chunk : {size_t{1}, size_t{64}, size_t{4096}}) {
        // A new analyzer and a new shown frequency, so nothing carries over from the chunking
        // before.
        PitchAnalyzer fresh(kThreshold);
        fresh.setSampleRate(44100.0f);
        float shown = 0.0f;
        std::vector<std::string> readings;
        for (size_t start = 0; start < signal.size(); start += chunk) {
            for (size_t i = start; i < start + chunk && i < signal.size(); ++i) {
                fresh.pushSample(signal[i]);
            }
            // 1, 64 and 4096 all divide 4096, so every chunking reaches these positions exactly
            // and gives eight readings.
            if ((start + chunk) % 4096 == 0) {
                const ReadoutResult result = runPitchReadout(fresh, 0.0f, shown);
                // The text lines are rounded, so the needle value is added to expose smaller
                // differences.
                readings.push_back(lines(result) + "|" + std::to_string(result.needleValueCents));
            }
        }
        readingsPerChunking.push_back(readings);
    }
    ASSERT_EQ(readingsPerChunking[0].size(), 8u);
    // The second stretch is 110 Hz, which is A2. This makes sure that real readings are compared
    // and not eight equal statuses.
    EXPECT_NE(readingsPerChunking[0][1].find("|A  (2) "), std::string::npos)
        << readingsPerChunking[0][1];
    EXPECT_EQ(readingsPerChunking[1], readingsPerChunking[0]);
    EXPECT_EQ(readingsPerChunking[2], readingsPerChunking[0]);
}

}  // namespace
}  // namespace tuner
