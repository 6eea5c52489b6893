// Plucked-string notes for the precise analysis's tests: partials at
// n f0 sqrt(1 + B n^2) with amplitudes about 1/n (a fixed random spread),
// each decaying faster the higher it is, a short noise burst at the pluck,
// optionally a weak fundamental or weak odd partials, white noise at a
// given SNR and a glide after the pluck. All seeded, so every run sees the same samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/TestSignals.hpp"

namespace tuner::testing {

struct Pluck {
    double fundamentalHz = 82.407;  // f0 of the stiff string
    double inharmonicity = 1e-4;    // B
    double seconds = 1.5;
    double decay30dbSeconds = 3.0;  // the fundamental's
    double weakFundamentalDb = 0;   // > 0: the fundamental that far under partial 2
    double weakOddPartialsDb = 0;   // > 0: the odd partials (1, 3, 5 ...) that much weaker
    double snrDb = 0;               // > 0: white noise at this SNR (over the note)
    // The pitch starts this many cents off (sharp for a hard pluck, whose
    // tension settles; flat for some fingered notes) and settles
    // exponentially with this time constant.
    double glideCents = 0;
    double glideSeconds = 0.04;
    double peak = 0.4;
    uint64_t seed = 7;

    // The first partial, the pitch the note is tuned by.
    double firstPartialHz() const { return fundamentalHz * std::sqrt(1.0 + inharmonicity); }
};

inline std::vector<float> pluckedNote(const Pluck& pluck, double sampleRate)
{
    const auto count = static_cast<size_t>(pluck.seconds * sampleRate);
    std::vector<double> note(count, 0.0);
    NoiseSource random(pluck.seed);
    const double decay = 30.0 / 20.0 * std::log(10.0) / pluck.decay30dbSeconds;
    const int partials = static_cast<int>(std::min(40.0, 0.45 * sampleRate / pluck.fundamentalHz));
    std::vector<double> amplitudes;
    for (int k = 1; k <= partials; ++k) {
        amplitudes.push_back((1.0 + 0.5 * random.next()) / k);
    }
    if (pluck.weakFundamentalDb > 0 && partials > 1) {
        amplitudes[0] = amplitudes[1] * std::pow(10.0, -pluck.weakFundamentalDb / 20.0);
    }
    for (int k = 1; pluck.weakOddPartialsDb > 0 && k <= partials; k += 2) {
        amplitudes[k - 1] *= std::pow(10.0, -pluck.weakOddPartialsDb / 20.0);
    }
    for (int k = 1; k <= partials; ++k) {
        const double f = k * pluck.fundamentalHz * std::sqrt(1.0 + pluck.inharmonicity * k * k);
        if (f > 0.45 * sampleRate) {
            break;
        }
        const double phase = kTwoPi * 0.5 * (random.next() + 1.0);
        const double rate = decay * (1.0 + 0.3 * (k - 1));
        // f (1 + c e^(-t / tau)) integrates to f (t + c tau (1 - e^(-t / tau))).
        const double c = std::exp2(pluck.glideCents / 1200.0) - 1.0;
        const double tau = pluck.glideSeconds;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double glide = kTwoPi * f * c * tau * (1.0 - std::exp(-t / tau));
            note[i] +=
                amplitudes[k - 1] * std::exp(-rate * t) * std::sin(kTwoPi * f * t + glide + phase);
        }
    }
    const auto burst = static_cast<size_t>(0.01 * sampleRate);
    for (size_t i = 0; i < burst && i < count; ++i) {
        note[i] += 0.3 * random.next() * (1.0 - static_cast<double>(i) / burst);
    }
    double largest = 0.0;
    double power = 0.0;
    for (double x : note) {
        largest = std::max(largest, std::fabs(x));
        power += x * x;
    }
    const double scale = pluck.peak / largest;
    const double noiseRms =
        pluck.snrDb > 0 ? std::sqrt(power / count * std::pow(10.0, -pluck.snrDb / 10.0)) * scale
                        : 0.0;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // Uniform noise of variance 1/3, scaled to the noise's RMS.
        samples[i] =
            static_cast<float>(note[i] * scale + noiseRms * std::sqrt(3.0) * random.next());
    }
    return samples;
}

}  // namespace tuner::testing
