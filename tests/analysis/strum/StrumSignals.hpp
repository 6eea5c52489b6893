// Strummed chords for the strum analysis's tests: each played string a
// plucked stiff string (PluckedNotes) with its own inharmonicity, pitch
// and onset, summed, with white noise at a given SNR when asked.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/PluckedNotes.hpp"
#include "tuner/analysis/display/Cents.hpp"

namespace tuner::testing {

struct StrummedString {
    int index;                    // into the tuning's strings
    double centsOffTarget = 0.0;  // the string's first partial against its target
    double onsetSeconds = 0.0;
    double inharmonicity = 1e-4;
    // > 0: the first partial this far under the second, the odd partials
    // this much weaker (as PluckedNotes shapes them).
    double weakFundamentalDb = 0.0;
    double weakOddPartialsDb = 0.0;
};

// The first partial of a string played centsOff its target.
inline double playedHz(double targetHz, double centsOff)
{
    return targetHz * ratioOfCents(centsOff);
}

inline std::vector<float> strum(const std::vector<StrummedString>& strings,
                                const std::vector<double>& targetsHz, double seconds,
                                double sampleRate, double snrDb = 0.0, uint64_t seed = 11)
{
    const auto count = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> mix(count, 0.0);
    for (const StrummedString& played : strings) {
        Pluck pluck;
        pluck.inharmonicity = played.inharmonicity;
        pluck.weakFundamentalDb = played.weakFundamentalDb;
        pluck.weakOddPartialsDb = played.weakOddPartialsDb;
        pluck.fundamentalHz =
            playedHz(targetsHz[static_cast<size_t>(played.index)], played.centsOffTarget) /
            std::sqrt(1.0 + played.inharmonicity);
        pluck.seconds = seconds - played.onsetSeconds;
        pluck.peak = 0.2;
        pluck.seed = seed + 31 * static_cast<uint64_t>(played.index);
        const std::vector<float> note = pluckedNote(pluck, sampleRate);
        const auto start = static_cast<size_t>(played.onsetSeconds * sampleRate);
        for (size_t i = 0; i < note.size() && start + i < count; ++i) {
            mix[start + i] += note[i];
        }
    }
    double power = 0.0;
    for (double x : mix) {
        power += x * x;
    }
    const double noiseRms =
        snrDb > 0.0 ? std::sqrt(power / count * std::pow(10.0, -snrDb / 10.0)) : 0.0;
    NoiseSource random(seed * 7 + 3);
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(mix[i] + noiseRms * std::sqrt(3.0) * random.next());
    }
    return samples;
}

}  // namespace tuner::testing
