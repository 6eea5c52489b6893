/*
 * Drives a single PitchAnalyzer through its states and checks what each call does in each of them.
 * A usable sample rate moves it from Inactive to Collecting, enough pushed samples make it Full,
 * and analyze() then turns Full into Ready or NoSignal depending on the block's peak. The fixture
 * holds the analyzer with helpers that push a constant value and copy out the correlation. Most
 * counts rest on the block length of 3528 samples at 44100 Hz, so many tests push 3527 samples,
 * check that nothing has happened yet, and add the last one.
 */
#include "tuner/analysis/PitchAnalyzer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tuner {
namespace {

// The block peaks used below, 0.001 and 0.003, lie under this threshold and 0.5 lies over it.
constexpr float kThreshold = 0.003168f;

class Analyzer : public ::testing::Test {
protected:
    void push(float value, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            analyzer.pushSample(value);
        }
    }
    // The correlation of the analysed block, empty when there is none.
    std::vector<float> correlation() {
        // Both outputs start at -1, a value no valid result has, so a call that left maxAbs
        // unwritten would show up in lastMaxAbs.
        int32_t count = -1;
        float maxAbs = -1.0f;
        const float* r = analyzer.getCorrelation(count, maxAbs);
        lastMaxAbs = maxAbs;
        return r ? std::vector<float>(r, r + count) : std::vector<float>{};
    }

    PitchAnalyzer analyzer{kThreshold};
    float lastMaxAbs = 0.0f;
};

TEST_F(Analyzer, NewAnalyzerIsInactiveAndOffersNothing) {
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    EXPECT_EQ(analyzer.getSampleRate(), 0.0f);
    int32_t count = -1;
    float maxAbs = -1.0f;
    EXPECT_EQ(analyzer.getCorrelation(count, maxAbs), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(maxAbs, 0.0f);
    analyzer.restart();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    // More samples than a whole block at 44100 Hz, yet without a rate none of them counts.
    push(0.5f, 5000);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
}

// 3528 samples at 44100 Hz last 0.08 s, two periods of 25 Hz; the lag count is one such period,
// 44100 / 25 = 1764.
TEST_F(Analyzer, SampleRateStartsCollectingTwoPeriodsOfTheLowestFrequency) {
    analyzer.setSampleRate(44100.0f);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    EXPECT_EQ(analyzer.getSamplesNeeded(), 3528);
    EXPECT_EQ(analyzer.getLagCount(), 1764);
}

TEST_F(Analyzer, RateThatCannotBeUsedLeavesItInactive) {
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1e30f}) {
        // A good rate first, so that Inactive is the work of the bad rate and not left over from
        // the start. 1e30 is finite, but its block length would not fit an int32_t.
        analyzer.setSampleRate(44100.0f);
        analyzer.setSampleRate(rate);
        EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive) << "rate " << rate;
        EXPECT_EQ(analyzer.getSamplesNeeded(), 0) << "rate " << rate;
        push(0.5f, 8000);
        EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive) << "rate " << rate;
    }
}

TEST_F(Analyzer, SameRateAgainKeepsTheBlockInProgress) {
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    analyzer.setSampleRate(44100.0f);
    // 100 + 3427 = 3527, one sample short: the first 100 still count.
    push(0.5f, 3427);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, StartAtAnUnchangedRateBeginsANewBlock) {
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    // Unlike a repeated setSampleRate, start() drops the 100 samples; had they been kept, the
    // block would be full after 3428 more.
    analyzer.start();
    push(0.5f, 3527);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, FullBufferDropsFurtherSamples) {
    analyzer.setSampleRate(44100.0f);
    push(0.003f, 3528);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
    analyzer.pushSample(1.0f); // would raise the peak above the threshold
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, PeakAtTheThresholdCountsAsSignal) {
    struct Case { float peak; AnalyzerState expected; };
    // The third peak is the same literal as kThreshold, so it tests equality itself; the fourth
    // shows that the magnitude counts, not the sign.
    for (const Case& c : {Case{0.0f, AnalyzerState::NoSignal}, Case{0.003f, AnalyzerState::NoSignal},
                          Case{0.003168f, AnalyzerState::Ready}, Case{-0.003168f, AnalyzerState::Ready},
                          Case{0.5f, AnalyzerState::Ready}}) {
        analyzer.setSampleRate(44100.0f);
        // From the second case on, the rate is unchanged and setSampleRate keeps the old block, so
        // start() is what begins a new one. The samples then add up to 1000 + 1 + 2527 = 3528.
        analyzer.start();
        push(0.0f, 1000);
        analyzer.pushSample(c.peak);
        push(0.0f, 2527);
        analyzer.analyze();
        EXPECT_EQ(analyzer.getState(), c.expected) << "peak " << c.peak;
    }
}

TEST_F(Analyzer, ConstantBlockGivesItsEnergyAtEveryLag) {
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 3528);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::Ready);
    const std::vector<float> r = correlation();
    ASSERT_EQ(r.size(), 1764u);
    // Each lag sums the same number of products: 1764 * 0.5 * 0.5 = 441. These values are exact in
    // float, hence the comparison without a tolerance.
    for (float value : r) {
        ASSERT_EQ(value, 441.0f);
    }
    EXPECT_EQ(lastMaxAbs, 441.0f);
}

TEST_F(Analyzer, AnalyzeOutsideFullChangesNothing) {
    analyzer.setSampleRate(44100.0f);
    push(0.001f, 10);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    EXPECT_TRUE(correlation().empty());

    // Completes the block only if the early analyze() left the ten samples in place: 10 + 3518 =
    // 3528.
    push(0.0f, 3518);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
    EXPECT_TRUE(correlation().empty());
    EXPECT_EQ(lastMaxAbs, 0.0f);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, RestartDiscardsThePartialBlock) {
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 100);
    analyzer.restart();
    push(0.5f, 3527);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
    push(0.5f, 1);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Full);
}

TEST_F(Analyzer, RestartAfterAnalysisCollectsAFreshBlockWithAFreshPeak) {
    analyzer.setSampleRate(44100.0f);
    push(0.5f, 3528);
    analyzer.analyze();
    ASSERT_EQ(analyzer.getState(), AnalyzerState::Ready);
    analyzer.restart();
    EXPECT_TRUE(correlation().empty());
    // A peak of 0.5 carried over from the first block would make this one Ready.
    push(0.001f, 3528);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

TEST_F(Analyzer, StopNeedsStartToCollectAgain) {
    analyzer.setSampleRate(44100.0f);
    analyzer.stop();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    EXPECT_EQ(analyzer.getSamplesNeeded(), 0);
    analyzer.restart();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Inactive);
    // No new setSampleRate is needed: the rate survives stop().
    analyzer.start();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting);
}

// Comparisons with NaN are false, so the peak comes from the 0.001 samples alone and stays under
// the threshold.
TEST_F(Analyzer, NotANumberNeverBecomesThePeak) {
    analyzer.setSampleRate(44100.0f);
    push(std::numeric_limits<float>::quiet_NaN(), 100);
    push(0.001f, 3428);
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::NoSignal);
}

} // namespace
} // namespace tuner
