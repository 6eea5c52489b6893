/*
 * Drives PitchAnalyzer through its states and checks what each one accepts and offers. A usable
 * sample rate starts Collecting, the last sample of a block makes it Full, and analyze() then
 * turns Full into NoSignal or Ready, depending on the block's peak. Only Ready gives out a
 * correlation, and restart() or start() begins the next block. At the 44100 Hz used here a block
 * is 3528 samples, so many tests push one sample less and then the last one, to pin down the exact
 * step to Full.
 */
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/standard/PitchAnalyzer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace tuner {
namespace {

constexpr float kThreshold = kTunerLevelThreshold;

// Each test gets its own analyzer with no sample rate set, so it stays Inactive until the test
// sets one.
class Analyzer : public ::testing::Test {
protected:
    void push(float value, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            analyzer.pushSample(value);
        }
    }
    // The correlation of the analysed block, empty when there is none.
    std::vector<float> correlation()
    {
        // The outputs start at -1, a value no valid result has, so a call that left them untouched
        // would show in the checks.
        int32_t count = -1;
        float maxAbs = -1.0f;
        const float* r = analyzer.getCorrelation(count, maxAbs);
        // Refreshed only here, so a test has to call correlation() before it looks at lastMaxAbs.
        lastMaxAbs = maxAbs;
        return r ? std::vector<float>(r, r + count) : std::vector<float>{};
    }

    PitchAnalyzer analyzer{kThreshold};
    float lastMaxAbs = 0.0f;
};

TEST_F(Analyzer, NewAnalyzerIsInactiveAndOffersNothing)
{
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    EXPECT_EQ(analyzer.getSampleRate(), 0.0f);
    int32_t count = -1;
    float maxAbs = -1.0f;
    EXPECT_EQ(analyzer.getCorrelation(count, maxAbs), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(maxAbs, 0.0f);
    analyzer.restart();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    // More than a whole block at 44100 Hz, so an analyzer that collected by mistake would have
    // become Full.
    push(0.5f, 5000);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
}

TEST_F(Analyzer, SampleRateStartsCollectingTwoPeriodsOfTheLowestFrequency)
{
    analyzer.setSampleRate(44100.0f);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    // The lowest frequency is 25 Hz: 44100 / 25 = 1764 lags, and two such periods make 3528
    // samples.
    EXPECT_EQ(analyzer.getSamplesNeeded(), 3528);
    EXPECT_EQ(analyzer.getLagCount(), 1764);
}

TEST_F(Analyzer, RateThatCannotBeUsedLeavesItInactive)
{
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1e30f}) {
        // A good rate comes first, so that the bad one has to switch off an analyzer that is
        // already collecting. 1e30 is finite and positive, but its block length would not fit an
        // int32_t.
        analyzer.setSampleRate(44100.0f);
        analyzer.setSampleRate(rate);
        EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive) << "rate " << rate;
        EXPECT_EQ(analyzer.getSamplesNeeded(), 0) << "rate " << rate;
        push(0.5f, 8000);
        EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive) << "rate " << rate;
    }
}

TEST_F(Analyzer, SameRateAgainKeepsTheBlockInProgress)
{
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    analyzer.setSampleRate(44100.0f);
    // 100 + 3427 = 3527, one short of a block. Had the repeated rate restarted the block, the one
    // sample pushed below would not fill it.
    push(0.5f, 3427);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, StartAtAnUnchangedRateBeginsANewBlock)
{
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    analyzer.start();
    // One short of a block counted from start(). If the 100 earlier samples still counted, the
    // analyzer would be Full already.
    push(0.5f, 3527);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, FullBufferDropsFurtherSamples)
{
    analyzer.setSampleRate(44100.0f);
    // A full block whose level of 0.003 lies below the threshold, so only a sample that should be
    // dropped could turn the result into Ready.
    push(0.003f, 3528);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
    analyzer.pushSample(1.0f);  // would raise the peak above the threshold
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, PeakAtTheThresholdCountsAsSignal)
{
    struct Case {
        float peak;
        AnalyzerState expected;
    };
    for (const Case& c :
         {Case{0.0f, AnalyzerState::NoSignal}, Case{0.003f, AnalyzerState::NoSignal},
          Case{kThreshold, AnalyzerState::Ready}, Case{-kThreshold, AnalyzerState::Ready},
          Case{0.5f, AnalyzerState::Ready}}) {
        analyzer.setSampleRate(44100.0f);
        // Repeating the rate does not begin a block, so from the second case on it is start() that
        // leaves the NoSignal or Ready state of the case before.
        analyzer.start();
        push(0.0f, 1000);
        // 1000 + 1 + 2527 = 3528 samples, with a single one that sets the peak. The negative case
        // shows that the magnitude counts, not the sign.
        analyzer.pushSample(c.peak);
        push(0.0f, 2527);
        analyzer.analyze();
        EXPECT_EQ(analyzer.getState(), c.expected) << "peak " << c.peak;
    }
}

TEST_F(Analyzer, ConstantBlockGivesItsEnergyAtEveryLag)
{
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 3528);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::Ready);
    const std::vector<float> r = correlation();
    ASSERT_EQ(r.size(), 1764u);
    for (float value : r) {
        // Every lag sums 1764 products of 0.5 * 0.5, which is 441. The comparison is exact, so
        // rounding in the computation must not show in this result.
        ASSERT_EQ(value, 441.0f);
    }
    EXPECT_EQ(lastMaxAbs, 441.0f);
}

TEST_F(Analyzer, AnalyzeOutsideFullChangesNothing)
{
    analyzer.setSampleRate(44100.0f);
    push(0.001f, 10);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    EXPECT_TRUE(correlation().empty());

    // Completes the block of 10 + 3518 samples, which shows that the early analyze() neither
    // dropped nor added any.
    push(0.0f, 3518);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
    EXPECT_TRUE(correlation().empty());
    EXPECT_EQ(lastMaxAbs, 0.0f);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, RestartDiscardsThePartialBlock)
{
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    analyzer.restart();
    push(0.5f, 3527);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, RestartAfterAnalysisCollectsAFreshBlockWithAFreshPeak)
{
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 3528);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::Ready);
    analyzer.restart();
    EXPECT_TRUE(correlation().empty());
    // If the peak of 0.5 survived the restart, this quiet block would come out as Ready.
    push(0.001f, 3528);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, StopNeedsStartToCollectAgain)
{
    analyzer.setSampleRate(44100.0f);
    analyzer.stop();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    EXPECT_EQ(analyzer.getSamplesNeeded(), 0);
    // restart() does not leave Inactive, while start() does, and the rate set before stop() is
    // still in force then.
    analyzer.restart();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    analyzer.start();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
}

TEST_F(Analyzer, NotANumberNeverBecomesThePeak)
{
    analyzer.setSampleRate(44100.0f);
    push(std::numeric_limits<float>::quiet_NaN(), 100);
    // 100 + 3428 fill the block, and these quiet samples alone must decide its level.
    push(0.001f, 3428);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

// Feeding a block at once must be indistinguishable from feeding it sample
// by sample: the same stored block, the same peak, Full at the same sample,
// and everything past the end of the block dropped.
TEST(AnalyzerBlockPush, EqualsPushingSampleBySampleForAnyChunking)
{
    // One block and 700 samples more, so that every chunking also has to drop a tail.
    std::vector<float> signal(3528 + 700);
    uint32_t seed = 12345;
    for (float& x : signal) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, centred on zero and divided by 2^25, give values from -0.25 to just
        // under 0.25. The unsigned product above wraps by definition, so the sequence is the same
        // everywhere.
        x = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / (1 << 25);
    }
    signal[10] = std::numeric_limits<float>::quiet_NaN();  // never the peak
    signal[3528] = 1.0f;  // after the block is full: must not count

    PitchAnalyzer reference{kThreshold};
    reference.setSampleRate(44100.0f);
    for (float x : signal) {
        reference.pushSample(x);
    }
    reference.analyze();
    int32_t referenceCount = 0;
    float referenceMaxAbs = 0.0f;
    const float* expected = reference.getCorrelation(referenceCount, referenceMaxAbs);
    ASSERT_EQ(reference.getState(), AnalyzerState::Ready);

    // 7 divides 3528 and ends exactly on the block, the fourth chunk of 1024 straddles its end,
    // 3528 fills it in one call, and 5000 is cut to the whole signal of 4228.
    for (int32_t chunk : {1, 7, 1024, 3528, 5000}) {
        SCOPED_TRACE(chunk);
        PitchAnalyzer analyzer{kThreshold};
        analyzer.setSampleRate(44100.0f);
        for (size_t first = 0; first < signal.size(); first += chunk) {
            const auto count = static_cast<int32_t>(std::min<size_t>(chunk, signal.size() - first));
            analyzer.pushSamples(signal.data() + first, count);
        }
        ASSERT_EQ(analyzer.getState(), AnalyzerState::Full);
        analyzer.analyze();
        int32_t count = 0;
        float maxAbs = 0.0f;
        const float* actual = analyzer.getCorrelation(count, maxAbs);
        ASSERT_EQ(count, referenceCount);
        // NaN never equals itself, so this also requires a maximum that is a number, although the
        // block holds a NaN.
        EXPECT_EQ(maxAbs, referenceMaxAbs);
        // NaN in the block makes every lag that touches it NaN: compare bits.
        EXPECT_EQ(0, std::memcmp(actual, expected, sizeof(float) * static_cast<size_t>(count)));
    }
}

// The same rule as for single samples, here through pushSamples: the NaN must neither become the
// peak nor hide the quiet samples around it.
TEST(AnalyzerBlockPush, QuietBlockWithANotANumberStaysBelowTheThreshold)
{
    std::vector<float> block(3528, 0.001f);
    block[5] = std::numeric_limits<float>::quiet_NaN();
    PitchAnalyzer analyzer{kThreshold};
    analyzer.setSampleRate(44100.0f);
    analyzer.pushSamples(block.data(), static_cast<int32_t>(block.size()));
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

}  // namespace
}  // namespace tuner
