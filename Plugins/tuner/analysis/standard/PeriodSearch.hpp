// The period of a signal from its autocorrelation function r[0..n-1].
//
// The peak search skips the lobe around lag 0 (up to the first negative
// value) and takes the first peak after it, unless a later peak is more than
// 5 % higher (each peak taken raises that bar). The harmonic walk then
// refines the period: it looks for the highest value within 10 lags of twice
// the current lag, again and again while the window fits in the function,
// counting how many periods the final lag spans. The walk stops only once
// twice the lag plus the window's half-width would leave the function, so
// the final lag e is more than (n - 10) / 2: at least 878 lags at 44100 Hz
// (n = 1764). An error of half a lag in its position is a relative error of
// at most 0.5 / 878 in the period, 1200 x log2(1 + 0.5 / 878) = about 1 cent
// at 44100 Hz (0.9 cents at 48000 Hz, 0.45 at 96000 Hz), and less when the
// walk ends on a longer lag.
#pragma once

#include <cstdint>

namespace tuner {

constexpr int32_t kNoLag = -1;
constexpr float kPeakMargin = 1.05f;
constexpr int32_t kWalkHalfWidthLags = 10;

// A refined period: lag spans periods periods.
struct HarmonicWalk {
    int32_t lag = 0;
    int32_t periods = 1;
};

// True when there is a function to search: r not null, n > 0, maxAbs above
// 0, and every value finite (a block with NaN or infinite samples, or one
// whose function overflows a float, is not a measurement).
bool isUsableCorrelation(const float* r, int32_t n, float maxAbs);

// The first lag with r < 0 (strictly), or kNoLag.
int32_t findFirstNegativeLag(const float* r, int32_t n);

// The chosen peak lag (1 <= lag < n - 1), or kNoLag when the function has no
// negative value or no peak after it.
int32_t findPeriodPeak(const float* r, int32_t n);

// Walks from peakLag (1 <= peakLag < n) towards twice the lag while the
// search window [2e - h, 2e + h - 1], h = min(e - 1, 10), fits in r; on ties
// the lowest lag wins. periods never exceeds 2^30.
HarmonicWalk walkHarmonics(const float* r, int32_t n, int32_t peakLag);

// sampleRate / (lag / periods), evaluated in floating point.
float frequencyFromWalk(float sampleRate, HarmonicWalk walk);

}  // namespace tuner
