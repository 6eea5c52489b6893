/*
 * Finds a period in two steps: a coarse peak after the first negative lag, then repeated doubling
 * of that lag to measure several periods at once. Dividing the final lag by its period count gives
 * a resolution finer than one lag.
 */
#include "tuner/analysis/standard/PeriodSearch.hpp"

#include <algorithm>
#include <cmath>

namespace tuner {

bool isUsableCorrelation(const float* r, int32_t n, float maxAbs)
{
    if (r == nullptr || n < 1 || !(maxAbs > 0.0f) || !std::isfinite(maxAbs)) {
        return false;
    }
    return std::all_of(r, r + n, [](float value) { return std::isfinite(value); });
}

int32_t findFirstNegativeLag(const float* r, int32_t n)
{
    for (int32_t lag = 0; lag < n; ++lag) {
        if (r[lag] < 0.0f) {
            return lag;
        }
    }
    return kNoLag;
}

int32_t findPeriodPeak(const float* r, int32_t n)
{
    const int32_t firstNegative = findFirstNegativeLag(r, n);
    if (firstNegative == kNoLag) {
        return kNoLag;
    }
    float previous = r[firstNegative];
    bool rising = false;
    int32_t best = kNoLag;
    float bar = 0.0f;
    for (int32_t lag = firstNegative + 1; lag < n; ++lag) {
        const float current = r[lag];
        // A peak counts only once the function falls after a rise. Equal neighbours change
        // nothing, so a plateau reports its last lag, and a rise still going at the end is
        // ignored.
        if (!rising) {
            rising = previous < current;
        } else if (previous > current) {
            const int32_t peakLag = lag - 1;
            if (best == kNoLag || r[peakLag] > bar) {
                best = peakLag;
                // After a peak of 100 the bar is 105: a later 104 loses, which favours the
                // shortest period over its multiples.
                bar = kPeakMargin * r[peakLag];
            }
            rising = false;
        }
        previous = current;
    }
    return best;
}

HarmonicWalk walkHarmonics(const float* r, int32_t n, int32_t peakLag)
{
    constexpr int32_t kMaxPeriods = int32_t{1} << 30;
    HarmonicWalk walk;
    walk.lag = peakLag;
    walk.periods = 1;
    while (walk.periods < kMaxPeriods) {
        const int32_t e = walk.lag;
        // Capping at e - 1 keeps the window's start at e + 1 or later, so the lag grows on every
        // pass.
        const int32_t halfWidth = std::min(e - 1, kWalkHalfWidthLags);
        if (halfWidth < 1 || 2 * e + halfWidth > n) {
            break;
        }
        int32_t highest = 2 * e - halfWidth;
        for (int32_t lag = highest + 1; lag <= 2 * e + halfWidth - 1; ++lag) {
            if (r[lag] > r[highest]) {
                highest = lag;
            }
        }
        walk.lag = highest;
        walk.periods *= 2;
    }
    return walk;
}

float frequencyFromWalk(float sampleRate, HarmonicWalk walk)
{
    // A lag of 1601 over 16 periods gives 100.0625 samples, or about 440.7 Hz at 44100 Hz.
    const double periodSamples = static_cast<double>(walk.lag) / walk.periods;
    return static_cast<float>(sampleRate / periodSamples);
}

}  // namespace tuner
