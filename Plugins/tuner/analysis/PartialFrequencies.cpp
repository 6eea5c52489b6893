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
    // Two samples per step: s[i+1] = x[i+1] + c x[i] + (c^2 - 1) s[i-1] -
    // c s[i-2] needs no s[i], which halves the chain of dependent operations.
    const Double2 d01 = c01 * c01 - 1.0;
    const Double2 d23 = c23 * c23 - 1.0;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const Double2 x0 = {a[i], a[i]};
        const Double2 x1 = {a[i + 1], a[i + 1]};
        const Double2 y0 = {b[i], b[i]};
        const Double2 y1 = {b[i + 1], b[i + 1]};
        const Double2 nextA01 = (x0 - a01Old) + c01 * a01;
        const Double2 nextA23 = (x0 - a23Old) + c23 * a23;
        const Double2 nextB01 = (y0 - b01Old) + c01 * b01;
        const Double2 nextB23 = (y0 - b23Old) + c23 * b23;
        a01 = (x1 + c01 * x0 - c01 * a01Old) + d01 * a01;
        a23 = (x1 + c23 * x0 - c23 * a23Old) + d23 * a23;
        b01 = (y1 + c01 * y0 - c01 * b01Old) + d01 * b01;
        b23 = (y1 + c23 * y0 - c23 * b23Old) + d23 * b23;
        a01Old = nextA01;
        a23Old = nextA23;
        b01Old = nextB01;
        b23Old = nextB23;
    }
    for (; i < count; ++i) {
        const Double2 x = {a[i], a[i]};
        const Double2 y = {b[i], b[i]};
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

// Blackman: 0.42 - 0.5 cos(a) + 0.08 cos(2a), a = 2 pi i / (length - 1).
// cos(a) comes from the recurrence c[i+4] = 2 cos(4 step) c[i] - c[i-4],
// run as four interleaved chains (so that they overlap in the processor);
// in double its error stays far below float resolution over any stretch.
void PartialFrequencies::prepare(const float* segment, int32_t stretch, int32_t hop)
{
    length = stretch < capacity ? stretch : capacity;
    hopLength = hop;
    const double step = kTwoPi / (length - 1);
    const double twiceCos4 = 2.0 * std::cos(4.0 * step);
    double current[4];
    double previous[4];
    for (int k = 0; k < 4; ++k) {
        current[k] = std::cos(k * step);
        previous[k] = std::cos((k - 4) * step);
    }
    double sum[4] = {}, squareSum[4] = {}, energy[4] = {};
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double c = current[k];
            const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
            const double later = w * segment[hop + i + k];
            first[i + k] = static_cast<float>(w * segment[i + k]);
            second[i + k] = static_cast<float>(later);
            sum[k] += w;
            squareSum[k] += w * w;
            energy[k] += later * later;
            const double next = twiceCos4 * c - previous[k];
            previous[k] = c;
            current[k] = next;
        }
    }
    for (int k = 0; i < length; ++i, ++k) {
        const double c = current[k];
        const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
        const double later = w * segment[hop + i];
        first[i] = static_cast<float>(w * segment[i]);
        second[i] = static_cast<float>(later);
        sum[k] += w;
        squareSum[k] += w * w;
        energy[k] += later * later;
    }
    windowSum = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    const double squares = (squareSum[0] + squareSum[1]) + (squareSum[2] + squareSum[3]);
    const double laterEnergy = (energy[0] + energy[1]) + (energy[2] + energy[3]);
    laterPower = squares > 0.0 ? laterEnergy / squares : 0.0;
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
