#include "tuner/analysis/PartialFrequencies.hpp"

#include <cmath>
#include <complex>
#include <new>

namespace tuner {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The spectrum of samples[0..count-1] at the angular step omega (radians
// per sample). The rotating factor advances by multiplication, renormalised
// now and then, so the sum needs no sine or cosine per sample.
std::complex<double> spectrumAt(const float* samples, int32_t count, double omega)
{
    const std::complex<double> step(std::cos(omega), -std::sin(omega));
    std::complex<double> factor(1.0, 0.0);
    double re = 0.0;
    double im = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        re += samples[i] * factor.real();
        im += samples[i] * factor.imag();
        factor *= step;
        if ((i & 1023) == 1023) {
            factor /= std::abs(factor);
        }
    }
    return {re, im};
}

}  // namespace

bool PartialFrequencies::allocate(int32_t maxStretch)
{
    release();
    if (maxStretch < 4) {
        return false;
    }
    first.reset(new (std::nothrow) float[static_cast<size_t>(maxStretch)]);
    second.reset(new (std::nothrow) float[static_cast<size_t>(maxStretch)]);
    if (!first || !second) {
        release();
        return false;
    }
    capacity = maxStretch;
    return true;
}

void PartialFrequencies::release()
{
    first.reset();
    second.reset();
    capacity = length = hopLength = 0;
}

void PartialFrequencies::prepare(const float* segment, int32_t stretch, int32_t hop)
{
    length = stretch < capacity ? stretch : capacity;
    hopLength = hop;
    // Blackman: 0.42 - 0.5 cos(a) + 0.08 cos(2a), a = 2 pi i / (length - 1),
    // with cos(a) from a rotating factor.
    const double angle = kTwoPi / (length - 1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    std::complex<double> factor(1.0, 0.0);
    for (int32_t i = 0; i < length; ++i) {
        const double c = factor.real();
        const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
        first[i] = static_cast<float>(w * segment[i]);
        second[i] = static_cast<float>(w * segment[hop + i]);
        factor *= step;
        if ((i & 1023) == 1023) {
            factor /= std::abs(factor);
        }
    }
}

Partial PartialFrequencies::measure(int32_t number, double predictedHz, double sampleRate) const
{
    const double omega = kTwoPi * predictedHz / sampleRate;
    const std::complex<double> a = spectrumAt(first.get(), length, omega);
    const std::complex<double> b = spectrumAt(second.get(), length, omega);
    // Both sums start their rotating factor at 1, so the phase of b
    // against a is the partial's own advance over the hop, omega_f x hop;
    // less the advance at the predicted frequency, and brought into
    // -pi..pi, it is (omega_f - omega) x hop.
    const double advance = std::arg(b * std::conj(a)) - omega * hopLength;
    const double offset = std::remainder(advance, kTwoPi) / (kTwoPi * hopLength) * sampleRate;
    return Partial{number, predictedHz + offset, std::abs(a) + std::abs(b)};
}

}  // namespace tuner
