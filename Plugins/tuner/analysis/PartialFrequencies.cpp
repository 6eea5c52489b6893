#include "tuner/analysis/PartialFrequencies.hpp"

#include <cmath>
#include <complex>
#include <new>

namespace tuner {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Goertzel's recurrence s[i] = x[i] + 2 cos(omega) s[i-1] - s[i-2] over
// both stretches and kPartialsPerPass frequencies at once: independent
// chains, which the compiler vectorises and the processor overlaps. For a
// stretch of N samples it leaves y = s[N-1] - e^(-i omega) s[N-2] =
// e^(i omega (N-1)) X(omega), X being the stretch's spectrum at omega: the
// factor is the same for both stretches and drops out of the phase
// difference.
struct GoertzelState {
    double a1[kPartialsPerPass] = {};  // first stretch: s[i-1], s[i-2]
    double a2[kPartialsPerPass] = {};
    double b1[kPartialsPerPass] = {};  // second stretch
    double b2[kPartialsPerPass] = {};
};

void runGoertzel(const float* a, const float* b, int32_t count,
                 const double (&coefficients)[kPartialsPerPass], GoertzelState& state)
{
    double a1[kPartialsPerPass], a2[kPartialsPerPass], b1[kPartialsPerPass],
        b2[kPartialsPerPass];
    for (int k = 0; k < kPartialsPerPass; ++k) {
        a1[k] = a2[k] = b1[k] = b2[k] = 0.0;
    }
    for (int32_t i = 0; i < count; ++i) {
        const double x = a[i];
        const double y = b[i];
        for (int k = 0; k < kPartialsPerPass; ++k) {
            const double nextA = (x - a2[k]) + coefficients[k] * a1[k];
            const double nextB = (y - b2[k]) + coefficients[k] * b1[k];
            a2[k] = a1[k];
            a1[k] = nextA;
            b2[k] = b1[k];
            b1[k] = nextB;
        }
    }
    for (int k = 0; k < kPartialsPerPass; ++k) {
        state.a1[k] = a1[k];
        state.a2[k] = a2[k];
        state.b1[k] = b1[k];
        state.b2[k] = b2[k];
    }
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
    // cos(a) from the recurrence c[i+1] = 2 cos(step) c[i] - c[i-1], whose
    // error in double stays far below float resolution over any stretch.
    const double step = kTwoPi / (length - 1);
    const double twiceCos = 2.0 * std::cos(step);
    double previous = std::cos(step);  // c[-1]
    double current = 1.0;              // c[0]
    for (int32_t i = 0; i < length; ++i) {
        const double w = 0.42 - 0.5 * current + 0.08 * (2.0 * current * current - 1.0);
        first[i] = static_cast<float>(w * segment[i]);
        second[i] = static_cast<float>(w * segment[hop + i]);
        const double next = twiceCos * current - previous;
        previous = current;
        current = next;
    }
}

void PartialFrequencies::measure(const int32_t (&numbers)[kPartialsPerPass],
                                 const double (&predictedHz)[kPartialsPerPass],
                                 double sampleRate, Partial (&partials)[kPartialsPerPass]) const
{
    double omega[kPartialsPerPass];
    double coefficients[kPartialsPerPass];
    for (int k = 0; k < kPartialsPerPass; ++k) {
        omega[k] = kTwoPi * predictedHz[k] / sampleRate;
        coefficients[k] = 2.0 * std::cos(omega[k]);
    }
    GoertzelState state;
    runGoertzel(first.get(), second.get(), length, coefficients, state);
    for (int k = 0; k < kPartialsPerPass; ++k) {
        const std::complex<double> back(std::cos(omega[k]), -std::sin(omega[k]));
        const std::complex<double> a = state.a1[k] - back * state.a2[k];
        const std::complex<double> b = state.b1[k] - back * state.b2[k];
        // The phase of b against a is the partial's own advance over the
        // hop, omega_f x hop; less the advance at the predicted frequency,
        // and brought into -pi..pi, it is (omega_f - omega) x hop.
        const double advance = std::arg(b * std::conj(a)) - omega[k] * hopLength;
        const double offset =
            std::remainder(advance, kTwoPi) / (kTwoPi * hopLength) * sampleRate;
        partials[k] = Partial{numbers[k], predictedHz[k] + offset, std::abs(a) + std::abs(b)};
    }
}

}  // namespace tuner
