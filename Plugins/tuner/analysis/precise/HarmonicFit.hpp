// The first partial of a string from the frequencies of its partials.
//
// A stiff string's partials are not exact multiples of its fundamental:
// partial n lies at f_n = n f0 sqrt(1 + B n^2), B being the string's
// inharmonicity (Fletcher, "Normal vibration frequencies of a stiff piano
// string", 1964). Upper partials are thus sharp, and a period measured on
// the whole waveform comes out sharp too, the more so while the upper
// partials are loud just after the pluck. Since (f_n / n)^2 = f0^2 +
// f0^2 B n^2 is a straight line in n^2, a least-squares line through the
// measured partials gives B (held at zero or above); every partial then
// stands for a first partial, f_n / n sqrt((1 + B) / (1 + B n^2)), and the
// pitch a tuner shows is their mean. Both the line and the mean weight
// each partial by its amplitude, so that a weak fundamental is outvoted by
// the partials above it while a clean note gives its first partial.
// Partials more than kQuietestPartialRatio under the loudest are left out.
#pragma once

#include <cstdint>

#include "tuner/analysis/precise/PartialFrequencies.hpp"

namespace tuner {

inline constexpr double kQuietestPartialRatio = 0.01;  // -40 dB

// B of the amplitude-weighted line through count partials, 0 or above; 0
// for fewer than two usable partials.
double fitInharmonicity(const Partial* partials, int32_t count);

// The first partial that the partials stand for, given B; 0 when none can
// be used.
double firstPartialOf(const Partial* partials, int32_t count, double inharmonicity);

// The most partials dropStrayPartials judges; it leaves more alone.
inline constexpr int32_t kMostFittedPartials = 16;

// Leaves out the partials whose first partial (given B) lies more than
// toleranceCents from the amplitude-weighted median of all of theirs,
// keeping the rest in order, and answers how many are kept. Partials too
// quiet to count are judged too (they count for nothing, and a stray one
// goes); with fewer than three that count, none is judged. A young note's
// partial can be measured far off (a partial beating with the last note's
// ring, or still gliding), and would pull the mean.
int32_t dropStrayPartials(Partial* partials, int32_t count, double inharmonicity,
                          double toleranceCents);

// The variance, in cents squared, of what firstPartialOf answers when each
// partial's frequency comes from spanSamples samples at sampleRate in white
// noise of noisePower (mean power per sample, as the partials' powers are
// measured). Each partial's frequency is taken at the Cramer-Rao bound for
// a sinusoid in white noise (Rife and Boorstyn, "Single-tone parameter
// estimation from discrete-time observations", 1974; Kay, "Fundamentals of
// Statistical Signal Processing: Estimation Theory", 1993, example 3.14):
// var(f) = 12 rate^2 / ((2 pi)^2 snr N (N^2 - 1)), snr = A^2 / (2 sigma^2)
// the partial's power over the noise's; the weighted mean then adds them
// by the square of each partial's weight. 0 when none can be used.
double firstPartialVarianceCents2(const Partial* partials, int32_t count, double noisePower,
                                  int32_t spanSamples, double sampleRate);

// Where partial n of a string with first partial firstHz and inharmonicity
// B lies: n f0 sqrt(1 + B n^2), f0 = firstHz / sqrt(1 + B).
double partialFrequency(double firstHz, double inharmonicity, int32_t n);

}  // namespace tuner
