// The standard readout's own steps, one by one: period search, harmonic
// walk and smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

#include "tuner/analysis/standard/FrequencySmoothing.hpp"
#include "tuner/analysis/standard/PeriodSearch.hpp"

namespace tuner {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
TEST(FrequencySmoothing, AveragesOnlySmallChanges)
{
    struct Case {
        float shown;
        float measured;
        float expected;
    };
    const Case cases[] = {
        {440.0f, 444.0f, 442.0f},  // ratio 1.009: halfway
        {440.0f, 436.0f, 438.0f},  // ratio 0.991: halfway
        {440.0f, 449.0f, 449.0f},  // ratio 1.0205: at once
        {440.0f, 430.0f, 430.0f},  // ratio 0.977: at once
        {0.0f, 444.0f, 444.0f},    // nothing shown: at once
        {kNaN, 444.0f, 444.0f},   {-5.0f, 444.0f, 444.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(smoothShownFrequency(c.measured, c.shown), c.expected)
            << "shown " << c.shown << ", measured " << c.measured;
    }
}

// --- Period search on hand-made functions ---

TEST(PeriodSearch, FindsTheFirstStrictlyNegativeLag)
{
    const std::vector<float> r = {10.0f, 5.0f, 0.0f, -0.0f, -1.0f, 3.0f};
    EXPECT_EQ(findFirstNegativeLag(r.data(), 6), 4);
    const std::vector<float> positive = {10.0f, 5.0f, 0.0f, 1.0f};
    EXPECT_EQ(findFirstNegativeLag(positive.data(), 4), kNoLag);
}

struct PeakCase {
    const char* what;
    std::vector<float> r;
    int32_t expectedLag;
};

TEST(PeriodSearch, TakesTheFirstPeakUnlessALaterOneIsFivePercentHigher)
{
    const float bar = 1.05f * 4.0f;  // as the search computes it
    const PeakCase cases[] = {
        {"first peak after the negative lobe", {9, 2, -3, 1, 4, 2, 3.9f, 1}, 4},
        {"a later peak at the bar is not taken", {9, 2, -3, 1, 4, 2, bar, 1}, 4},
        {"a later peak above the bar wins", {9, 2, -3, 1, 4, 2, std::nextafter(bar, 9.0f), 1}, 6},
        {"each peak taken raises the bar", {9, -3, 4, 2, 4.3f, 2, 4.4f, 2, 4.6f, 1}, 8},
        {"a plateau peaks at its last lag", {9, -1, 2, 2, 2, 1}, 4},
        {"peaks before the first negative lag are ignored", {9, 2, 12, 2, -1, 3, 1}, 5},
        {"no negative value, no peak", {9, 2, 3, 1, 4, 2}, kNoLag},
        {"falling all the way, no peak", {9, -1, -2, -3}, kNoLag},
        {"rising to the end, no peak", {9, -1, 0, 1, 2}, kNoLag},
        {"NaN values never form a peak", {9, -1, kNaN, 5, kNaN, 1}, kNoLag},
    };
    for (const PeakCase& c : cases) {
        EXPECT_EQ(findPeriodPeak(c.r.data(), static_cast<int32_t>(c.r.size())), c.expectedLag)
            << c.what;
    }
}

// A function with peaks every `period` lags, highest exactly at multiples.
std::vector<float> peakedFunction(int32_t n, double period)
{
    std::vector<float> r(static_cast<size_t>(n));
    for (int32_t lag = 0; lag < n; ++lag) {
        r[lag] = static_cast<float>(std::cos(6.283185307179586 * lag / period));
    }
    return r;
}

TEST(HarmonicWalk, DoublesTheLagWhileTheWindowFits)
{
    // Peaks every 100.25 lags: the walk reaches 1604 = 16 x 100.25.
    const std::vector<float> r = peakedFunction(1764, 100.25);
    const HarmonicWalk walk = walkHarmonics(r.data(), 1764, 100);
    EXPECT_EQ(walk.lag, 1604);
    EXPECT_EQ(walk.periods, 16);
    EXPECT_NEAR(frequencyFromWalk(44100.0f, walk), 44100.0 / 100.25, 1e-3);
}

TEST(HarmonicWalk, StopsWhenTheWindowWouldLeaveTheFunction)
{
    const std::vector<float> r = peakedFunction(40, 10.0);
    // From 10: the window [11, 28] around 20 fits (20 + 9 <= 40); from 20 the
    // window around 40 does not.
    const HarmonicWalk walk = walkHarmonics(r.data(), 40, 10);
    EXPECT_EQ(walk.lag, 20);
    EXPECT_EQ(walk.periods, 2);
}

TEST(HarmonicWalk, TakesTheLowestOfEqualValuesAndStopsAtLagOne)
{
    const std::vector<float> flat(64, 1.0f);
    HarmonicWalk walk = walkHarmonics(flat.data(), 64, 20);
    EXPECT_EQ(walk.lag, 30);  // window [30, 49], all equal: lowest
    EXPECT_EQ(walk.periods, 2);
    walk = walkHarmonics(flat.data(), 64, 1);
    EXPECT_EQ(walk.lag, 1);
    EXPECT_EQ(walk.periods, 1);
}

// A function that falls everywhere makes the walk take the lowest lag of
// every window, so the lag grows slowly while the period count doubles: the
// count must stay a valid integer however long the function is.
TEST(HarmonicWalk, PeriodCountStaysBoundedOnPathologicalFunctions)
{
    const int32_t n = 1 << 22;
    std::vector<float> falling(static_cast<size_t>(n));
    for (int32_t lag = 0; lag < n; ++lag) {
        falling[lag] = -static_cast<float>(lag);
    }
    const HarmonicWalk walk = walkHarmonics(falling.data(), n, 2);
    EXPECT_GT(walk.periods, 0);
    EXPECT_LE(walk.periods, 1 << 30);
    EXPECT_LT(walk.lag, n);
    EXPECT_TRUE(std::isfinite(frequencyFromWalk(44100.0f, walk)));
}

TEST(PeriodSearch, OnlyFiniteFunctionsWithAMagnitudeAreUsable)
{
    const std::vector<float> good = {4, 1, -2, 1};
    EXPECT_TRUE(isUsableCorrelation(good.data(), 4, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(nullptr, 4, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 0, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, 0.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, kNaN));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, kInfinity));
    const std::vector<float> withNaN = {4, 1, kNaN, 1};
    EXPECT_FALSE(isUsableCorrelation(withNaN.data(), 4, 4.0f));
    const std::vector<float> withInfinity = {4, -kInfinity, 1, 1};
    EXPECT_FALSE(isUsableCorrelation(withInfinity.data(), 4, 4.0f));
}

}  // namespace
}  // namespace tuner
