// The fundamental of a string from the frequencies of its partials.
//
// A stiff string's partials are not exact multiples of its fundamental:
// partial n lies at f_n = n f0 sqrt(1 + B n^2), B being the string's
// inharmonicity (Fletcher, "Normal vibration frequencies of a stiff piano
// string", 1964). Upper partials are thus sharp, and a period measured on
// the whole waveform comes out sharp too, the more so while the upper
// partials are loud just after the pluck. Since (f_n / n)^2 = f0^2 +
// f0^2 B n^2 is a straight line in n^2, a least-squares line through the
// measured partials, weighted by the inverse of their variance (n^2 times
// their power), gives f0^2 as its intercept
// even when the fundamental itself is weak; the first partial,
// f0 sqrt(1 + B), is the pitch a tuner shows.
#pragma once

#include <cstdint>

#include "tuner/analysis/PartialFrequencies.hpp"

namespace tuner {

// The first partial's frequency fitted to count partials; 0 when none can
// be used. A negative slope (no inharmonicity to be seen) fits a horizontal
// line: the power-weighted mean of f_n / n.
// inharmonicity, when not null, receives the fitted B.
double fitFirstPartial(const Partial* partials, int32_t count, double* inharmonicity = nullptr);

// Where partial n of a string with first partial firstHz and inharmonicity
// B lies: n f0 sqrt(1 + B n^2), f0 = firstHz / sqrt(1 + B).
double partialFrequency(double firstHz, double inharmonicity, int32_t n);

}  // namespace tuner
