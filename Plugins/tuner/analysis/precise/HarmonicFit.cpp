/*
 * Turns measured partials into one pitch: fitInharmonicity gives B, dropStrayPartials can then
 * thin the array with it, and firstPartialOf averages what remains. The variance function must see
 * the same array as that average, since it repeats its weights. Nothing is stored between calls,
 * and the weighting is relative to the loudest partial of the array passed in, so removing that
 * partial can make quieter ones usable.
 */
#include "tuner/analysis/precise/HarmonicFit.hpp"

#include <cmath>

#include "tuner/analysis/display/Cents.hpp"

namespace tuner {
namespace {

// The weight of a partial: its amplitude, or 0 when it is not usable.
double weightOf(const Partial& partial, double loudest)
{
    // The comparisons are negated so that a NaN frequency or amplitude also gets weight 0.
    if (!(partial.frequency > 0.0) || !(partial.amplitude >= kQuietestPartialRatio * loudest)) {
        return 0.0;
    }
    return partial.amplitude;
}

double loudestOf(const Partial* partials, int32_t count)
{
    double loudest = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        // fmax passes over a NaN amplitude, so one bad partial does not spoil the threshold for
        // the others.
        loudest = std::fmax(loudest, partials[i].amplitude);
    }
    return loudest;
}

// The first partial that one partial stands for, given B:
// f_n / n sqrt((1 + B) / (1 + B n^2)).
double firstPartialFrom(const Partial& partial, double inharmonicity)
{
    // As a double, n * n cannot overflow an integer; the number must be at least 1, as it divides.
    const double n = partial.number;
    return partial.frequency / n * std::sqrt((1.0 + inharmonicity) / (1.0 + inharmonicity * n * n));
}

// The sum of term(partial, weight) over the usable partials, and their
// total weight.
template <typename Term>
double sumOverUsable(const Partial* partials, int32_t count, double& totalWeight, Term term)
{
    const double loudest = loudestOf(partials, count);
    double sum = 0.0;
    totalWeight = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double w = weightOf(partials[i], loudest);
        // Skipping weight 0 keeps term from ever seeing a zero, negative or NaN frequency, so it
        // may divide by it.
        if (w > 0.0) {
            sum += term(partials[i], w);
            totalWeight += w;
        }
    }
    return sum;
}

}  // namespace

// The inverse of firstPartialFrom: n = 1 gives firstHz back. With firstHz 100 and B 0.0001,
// partial 10 lies at about 1004.9 Hz rather than 1000.
double partialFrequency(double firstHz, double inharmonicity, int32_t n)
{
    const double b = inharmonicity;
    return n * firstHz * std::sqrt((1.0 + b * n * n) / (1.0 + b));
}

double fitInharmonicity(const Partial* partials, int32_t count)
{
    const double loudest = loudestOf(partials, count);
    double sw = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const Partial& p = partials[i];
        const double w = weightOf(p, loudest);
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
    // One partial, or several of the same number, give no spread in n^2 and so no slope. The limit
    // scales with meanX squared because rounding can leave a tiny remainder instead of zero.
    if (!(spread > 1e-9 * meanX * meanX)) {
        return 0.0;
    }
    const double slope = (sxy / sw - meanX * meanY) / spread;
    const double intercept = meanY - slope * meanX;  // f0^2
    if (!(slope > 0.0) || !(intercept > 0.0)) {
        return 0.0;
    }
    // The slope is f0^2 B, so dividing by f0^2 leaves B. Points (1, 10001) and (4, 10004) give
    // slope 1, intercept 10000 and B = 0.0001.
    return slope / intercept;
}

int32_t dropStrayPartials(Partial* partials, int32_t count, double inharmonicity,
                          double toleranceCents)
{
    // The upper limit protects the fixed arrays below, which hold one entry for each partial.
    if (count < 3 || count > kMostFittedPartials) {
        return count;
    }
    // Each partial's first partial; those of the usable ones also sorted,
    // with their weights.
    const double loudest = loudestOf(partials, count);
    double firstOfEach[kMostFittedPartials];
    double implied[kMostFittedPartials];
    double weights[kMostFittedPartials];
    double total = 0.0;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double value = firstPartialFrom(partials[i], inharmonicity);
        firstOfEach[i] = value;
        const double weight = weightOf(partials[i], loudest);
        if (weight <= 0.0) {
            continue;
        }
        // Insertion sort: larger values move up one place together with their weights, so both
        // arrays stay paired and ascending.
        int32_t at = used++;
        for (; at > 0 && implied[at - 1] > value; --at) {
            implied[at] = implied[at - 1];
            weights[at] = weights[at - 1];
        }
        implied[at] = value;
        weights[at] = weight;
        total += weight;
    }
    if (used < 3) {
        return count;
    }
    // The weighted median: where the weight below first reaches half.
    double median = implied[0];
    double excess = total;  // the weight above minus the weight below
    for (int32_t i = 0; i < used && excess > 0.0; ++i) {
        median = implied[i];
        // Moving a weight from above to below changes the difference by twice that weight. Values
        // 100, 101, 140 of weight 1 take excess from 3 to 1 to -1, so the median is 101 and the
        // stray 140 does not shift it.
        excess -= 2.0 * weights[i];
    }
    const double ratio = ratioOfCents(toleranceCents);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double value = firstOfEach[i];
        if (value > median / ratio && value < median * ratio) {
            // kept never passes i, so compacting in place overwrites no partial still to be
            // judged. With median 110 and ratio 1.03, values between about 106.8 and 113.3 stay.
            partials[kept++] = partials[i];
        }
    }
    return kept;
}

double firstPartialVarianceCents2(const Partial* partials, int32_t count, double noisePower,
                                  int32_t spanSamples, double sampleRate)
{
    const double n = spanSamples;
    if (!(n > 1.0) || !(noisePower > 0.0)) {
        return 0.0;
    }
    constexpr double kTwoPi = 6.283185307179586;
    const double centsPerLogUnit = kCentsPerOctave / std::log(2.0);
    const double boundPerSnr =
        12.0 * sampleRate * sampleRate / (kTwoPi * kTwoPi * n * (n * n - 1.0));
    double sw = 0.0;
    const double sum = sumOverUsable(partials, count, sw, [&](const Partial& p, double w) {
        if (!(p.power > 0.0)) {
            return 0.0;
        }
        const double varianceHz2 = boundPerSnr * noisePower / p.power;
        // Dividing by the partial's number leaves the relative error unchanged, so the error in
        // cents is the same for the partial and its first partial. At 100 Hz, 1 Hz is about 17.3
        // cents.
        const double relative = centsPerLogUnit / p.frequency;
        return w * w * varianceHz2 * relative * relative;
    });
    // Independent errors average out: two partials of equal weight and variance v give v / 2.
    return sw > 0.0 ? sum / (sw * sw) : 0.0;
}

double firstPartialOf(const Partial* partials, int32_t count, double inharmonicity)
{
    double sw = 0.0;
    const double sum = sumOverUsable(partials, count, sw, [&](const Partial& p, double w) {
        return w * firstPartialFrom(p, inharmonicity);
    });
    return sw > 0.0 ? sum / sw : 0.0;
}

}  // namespace tuner
