// Test signals, synthesized with fixed seeds so every run sees the same
// samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tuner::testing {

constexpr double kTwoPi = 6.283185307179586;

enum class SignalKind { Sine, Harmonics, Sawtooth, NoisySine };

inline const char* signalKindName(SignalKind kind)
{
    switch (kind) {
    case SignalKind::Sine:
        return "Sine";
    case SignalKind::Harmonics:
        return "Harmonics";
    case SignalKind::Sawtooth:
        return "Sawtooth";
    case SignalKind::NoisySine:
        return "NoisySine";
    }
    return "Unknown";
}

// A small deterministic generator (xorshift64*), independent of the
// standard library's distributions, which may differ between versions.
class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed) : state(seed ? seed : 1) {}
    // Uniform in [-1, 1).
    double next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t value = state * 2685821657736338717ULL;
        return static_cast<double>(value >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state;
};

inline std::vector<float> sine(double frequencyHz, double sampleRate, int32_t count,
                               double amplitude = 0.5, double phase = 0.0)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<float>(amplitude * std::sin(kTwoPi * frequencyHz * i / sampleRate + phase));
    }
    return samples;
}

// Signals of the given kind, peak around 0.5. Harmonics: a plucked-string
// like spectrum (fundamental plus 2nd..6th with falling weights); Sawtooth:
// a band-limited sawtooth (harmonics 1/k, the first 30 below Nyquist); NoisySine:
// a sine with white noise at -20 dB.
inline std::vector<float> signal(SignalKind kind, double frequencyHz, double sampleRate,
                                 int32_t count, double phase, uint64_t seed)
{
    std::vector<float> samples(static_cast<size_t>(count));
    NoiseSource noise(seed);
    const int maxHarmonic = static_cast<int>(0.45 * sampleRate / frequencyHz);
    for (int32_t i = 0; i < count; ++i) {
        const double angle = kTwoPi * frequencyHz * i / sampleRate + phase;
        double value = 0.0;
        switch (kind) {
        case SignalKind::Sine:
            value = 0.5 * std::sin(angle);
            break;
        case SignalKind::Harmonics: {
            static const double weights[] = {1.0, 0.6, 0.45, 0.3, 0.2, 0.1};
            for (int k = 1; k <= 6 && k <= maxHarmonic; ++k) {
                value += 0.2 * weights[k - 1] * std::sin(k * angle + 0.3 * k);
            }
            break;
        }
        case SignalKind::Sawtooth:
            for (int k = 1; k <= maxHarmonic && k <= 30; ++k) {
                value += 0.3 * std::sin(k * angle) / k;
            }
            break;
        case SignalKind::NoisySine:
            value = 0.5 * std::sin(angle) + 0.05 * noise.next();
            break;
        }
        samples[i] = static_cast<float>(value);
    }
    return samples;
}

inline double centsBetween(double frequencyHz, double referenceHz)
{
    return 1200.0 * std::log2(frequencyHz / referenceHz);
}

}  // namespace tuner::testing
