/*
 * Fits a weighted straight line to (f_n / n)^2 against n^2 and reads the first partial off it at n
 * = 1; the inverse function predicts partial n from that result.
 */
#include "tuner/analysis/HarmonicFit.hpp"

#include <cmath>

namespace tuner {

double partialFrequency(double firstHz, double inharmonicity, int32_t n)
{
    const double b = inharmonicity;
    // Dividing by 1 + b makes n = 1 return firstHz itself.
    return n * firstHz * std::sqrt((1.0 + b * n * n) / (1.0 + b));
}

double fitFirstPartial(const Partial* partials, int32_t count, double* inharmonicity)
{
    double sw = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const Partial& p = partials[i];
        // The negated tests also drop NaN, which would otherwise spoil all five sums.
        if (!(p.frequency > 0.0) || !(p.amplitude > 0.0)) {
            continue;
        }
        // A partial's frequency error goes as 1 / amplitude; f_n / n's is
        // n times smaller: inverse-variance weights.
        const double w = p.amplitude * p.amplitude * p.number * p.number;
        const double x = static_cast<double>(p.number) * p.number;
        const double perHarmonic = p.frequency / p.number;
        const double y = perHarmonic * perHarmonic;
        sw += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
    }
    if (!(sw > 0.0)) {
        return 0.0;
    }
    const double meanX = sx / sw;
    const double meanY = sy / sw;
    const double spread = sxx / sw - meanX * meanX;
    double slope = 0.0;
    // The weighted variance of n^2: amplitudes 1 and 0.5 at n = 1 and 2 weigh 1 each, giving 8.5 -
    // 6.25 = 2.25. A single partial gives about 0, so the slope stays 0 instead of dividing by it.
    if (spread > 1e-9 * meanX * meanX) {
        slope = (sxy / sw - meanX * meanY) / spread;
    }
    if (slope < 0.0) {
        slope = 0.0;
    }
    const double intercept = meanY - slope * meanX;  // f0^2
    const double first = intercept + slope;          // f0^2 (1 + B)
    // Returning here leaves the caller's inharmonicity unchanged.
    if (!(intercept > 0.0) || !(first > 0.0)) {
        return 0.0;
    }
    if (inharmonicity != nullptr) {
        *inharmonicity = slope / intercept;
    }
    return std::sqrt(first);
}

}  // namespace tuner
