#include "tuner/analysis/precise/PartialFrequencies.hpp"

#include <cmath>
#include <complex>
#include <new>

#include "tuner/analysis/precise/internal/Goertzel.hpp"

namespace tuner {
namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

bool PartialFrequencies::allocate(int32_t maxStretch)
{
    release();
    if (maxStretch < 4) {
        return false;
    }
    first.reset(new (std::nothrow) float[static_cast<size_t>(maxStretch)]);
    second.reset(new (std::nothrow) float[static_cast<size_t>(maxStretch)]);
    window.reset(new (std::nothrow) double[static_cast<size_t>(maxStretch)]);
    if (!first || !second || !window) {
        release();
        return false;
    }
    capacity = maxStretch;
    runGoertzel = detail::selectGoertzelKernel();
    return true;
}

void PartialFrequencies::release()
{
    first.reset();
    second.reset();
    window.reset();
    capacity = length = hopLength = windowLength = 0;
}

// Blackman: 0.42 - 0.5 cos(a) + 0.08 cos(2a), a = 2 pi i / (length - 1).
// cos(a) comes from the recurrence c[i+4] = 2 cos(4 step) c[i] - c[i-4],
// run as four interleaved chains (so that they overlap in the processor);
// in double its error stays far below float resolution over any stretch.
void PartialFrequencies::shapeWindow(int32_t count)
{
    const double step = kTwoPi / (count - 1);
    const double twiceCos4 = 2.0 * std::cos(4.0 * step);
    double current[4];
    double previous[4];
    for (int k = 0; k < 4; ++k) {
        current[k] = std::cos(k * step);
        previous[k] = std::cos((k - 4) * step);
    }
    double sum[4] = {}, squareSum[4] = {};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double c = current[k];
            const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
            window[i + k] = w;
            sum[k] += w;
            squareSum[k] += w * w;
            const double next = twiceCos4 * c - previous[k];
            previous[k] = c;
            current[k] = next;
        }
    }
    for (int k = 0; i < count; ++i, ++k) {
        const double c = current[k];
        const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
        window[i] = w;
        sum[k] += w;
        squareSum[k] += w * w;
    }
    windowSum = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    windowSquares = (squareSum[0] + squareSum[1]) + (squareSum[2] + squareSum[3]);
    windowLength = count;
}

void PartialFrequencies::prepare(const float* segment, int32_t stretch, int32_t hop)
{
    length = stretch < capacity ? stretch : capacity;
    hopLength = hop;
    if (length != windowLength) {
        shapeWindow(length);
    }
    const double* w = window.get();
    double energy[4] = {};
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double later = w[i + k] * segment[hop + i + k];
            first[i + k] = static_cast<float>(w[i + k] * segment[i + k]);
            second[i + k] = static_cast<float>(later);
            energy[k] += later * later;
        }
    }
    for (int k = 0; i < length; ++i, ++k) {
        const double later = w[i] * segment[hop + i];
        first[i] = static_cast<float>(w[i] * segment[i]);
        second[i] = static_cast<float>(later);
        energy[k] += later * later;
    }
    const double laterEnergy = (energy[0] + energy[1]) + (energy[2] + energy[3]);
    laterPower = windowSquares > 0.0 ? laterEnergy / windowSquares : 0.0;
}

void PartialFrequencies::measure(const int32_t (&numbers)[kPartialsPerPass],
                                 const double (&predictedHz)[kPartialsPerPass], double sampleRate,
                                 Partial (&partials)[kPartialsPerPass]) const
{
    double omega[kPartialsPerPass];
    double coefficients[kPartialsPerPass];
    for (int k = 0; k < kPartialsPerPass; ++k) {
        omega[k] = kTwoPi * predictedHz[k] / sampleRate;
        coefficients[k] = 2.0 * std::cos(omega[k]);
    }
    detail::GoertzelState state;
    runGoertzel(first.get(), second.get(), length, coefficients, state);
    for (int k = 0; k < kPartialsPerPass; ++k) {
        const std::complex<double> back(std::cos(omega[k]), -std::sin(omega[k]));
        const std::complex<double> a = state.a1[k] - back * state.a2[k];
        const std::complex<double> b = state.b1[k] - back * state.b2[k];
        // a and b are e^(i omega (N-1)) times each stretch's spectrum at
        // omega; the factor drops out of the phase of b against a, which is
        // the partial's own advance over the hop, omega_f x hop. Less the
        // advance at the predicted frequency, and brought into -pi..pi, it
        // is (omega_f - omega) x hop.
        const double advance = std::arg(b * std::conj(a)) - omega[k] * hopLength;
        const double offset = std::remainder(advance, kTwoPi) / (kTwoPi * hopLength) * sampleRate;
        // A sine of amplitude A gives |b| = A x windowSum / 2; its power is
        // A^2 / 2.
        const double power = windowSum > 0.0 ? 2.0 * std::norm(b) / (windowSum * windowSum) : 0.0;
        partials[k] =
            Partial{numbers[k], predictedHz[k] + offset, std::abs(a) + std::abs(b), power};
    }
}

}  // namespace tuner
