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

typedef double Double2 __attribute__((vector_size(16)));
static_assert(kPartialsPerPass == 4, "two pairs of frequencies per pass");

void runGoertzel(const float* a, const float* b, int32_t count,
                 const double (&coefficients)[kPartialsPerPass], GoertzelState& state)
{
    const Double2 c01 = {coefficients[0], coefficients[1]};
    const Double2 c23 = {coefficients[2], coefficients[3]};
    Double2 a01 = {0, 0}, a01Old = {0, 0}, a23 = {0, 0}, a23Old = {0, 0};
    Double2 b01 = {0, 0}, b01Old = {0, 0}, b23 = {0, 0}, b23Old = {0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const double xa = a[i];
        const double xb = b[i];
        const Double2 x = {xa, xa};
        const Double2 y = {xb, xb};
        const Double2 nextA01 = (x - a01Old) + c01 * a01;
        const Double2 nextA23 = (x - a23Old) + c23 * a23;
        const Double2 nextB01 = (y - b01Old) + c01 * b01;
        const Double2 nextB23 = (y - b23Old) + c23 * b23;
        a01Old = a01;
        a01 = nextA01;
        a23Old = a23;
        a23 = nextA23;
        b01Old = b01;
        b01 = nextB01;
        b23Old = b23;
        b23 = nextB23;
    }
    for (int k = 0; k < 2; ++k) {
        state.a1[k] = a01[k];
        state.a2[k] = a01Old[k];
        state.a1[k + 2] = a23[k];
        state.a2[k + 2] = a23Old[k];
        state.b1[k] = b01[k];
        state.b2[k] = b01Old[k];
        state.b1[k + 2] = b23[k];
        state.b2[k + 2] = b23Old[k];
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
    double sum = 0.0;
    double squareSum = 0.0;
    double energy = 0.0;
    for (int32_t i = 0; i < length; ++i) {
        const double w = 0.42 - 0.5 * current + 0.08 * (2.0 * current * current - 1.0);
        const double later = w * segment[hop + i];
        first[i] = static_cast<float>(w * segment[i]);
        second[i] = static_cast<float>(later);
        sum += w;
        squareSum += w * w;
        energy += later * later;
        const double next = twiceCos * current - previous;
        previous = current;
        current = next;
    }
    windowSum = sum;
    laterPower = squareSum > 0.0 ? energy / squareSum : 0.0;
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
        const double offset = std::remainder(advance, kTwoPi) / (kTwoPi * hopLength) * sampleRate;
        // A sine of amplitude A gives |b| = A x windowSum / 2; its power is
        // A^2 / 2.
        const double power = windowSum > 0.0 ? 2.0 * std::norm(b) / (windowSum * windowSum) : 0.0;
        partials[k] =
            Partial{numbers[k], predictedHz[k] + offset, std::abs(a) + std::abs(b), power};
    }
}

}  // namespace tuner
