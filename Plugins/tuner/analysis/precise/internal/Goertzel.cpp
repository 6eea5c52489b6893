/*
 * Two equally long sample stretches run through a second-order recurrence at four frequencies, and
 * the last two values of each chain are left in a GoertzelState. One template holds the
 * arithmetic; the portable and AVX2 entry points only choose its vector width, and
 * selectGoertzelKernel picks between them at run time. Each run starts from zero and overwrites
 * the whole state, so a stretch cannot be continued over several calls.
 */
#include "tuner/analysis/precise/internal/Goertzel.hpp"

#include <cstddef>

namespace tuner::detail {
namespace {

typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

template <typename Vector>
[[gnu::always_inline]] inline void broadcast(Vector& lanes, double value)
{
    for (size_t k = 0; k < sizeof(Vector) / sizeof(double); ++k) {
        lanes[k] = value;
    }
}

// The recurrence for both stretches, the frequencies spread over as many
// vectors of Vector as they fill. Vectors stay in local arrays and are
// passed by reference only, so that a wider one never crosses a call.
template <typename Vector>
[[gnu::always_inline]] inline void runRecurrence(const float* a, const float* b, int32_t count,
                                                 const double (&coefficients)[kGoertzelFrequencies],
                                                 GoertzelState& state)
{
    constexpr int lanes = sizeof(Vector) / sizeof(double);
    // Two vectors of two lanes or one of four; frequency v * lanes + k sits in lane k of vector v,
    // both here and when the state is written out.
    constexpr int vectors = kGoertzelFrequencies / lanes;
    static_assert(vectors * lanes == kGoertzelFrequencies, "whole vectors of frequencies");
    Vector c[vectors], d[vectors];
    Vector sa[vectors], saOld[vectors], sb[vectors], sbOld[vectors];
    for (int v = 0; v < vectors; ++v) {
        for (int k = 0; k < lanes; ++k) {
            c[v][k] = coefficients[v * lanes + k];
        }
        // Two samples per step: s[i+1] = x[i+1] + c x[i] + (c^2 - 1) s[i-1] -
        // c s[i-2] needs no s[i], which halves the chain of dependent
        // operations.
        d[v] = c[v] * c[v] - 1.0;
        broadcast(sa[v], 0.0);
        broadcast(saOld[v], 0.0);
        broadcast(sb[v], 0.0);
        broadcast(sbOld[v], 0.0);
    }
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        Vector x0, x1, y0, y1;
        broadcast(x0, a[i]);
        broadcast(x1, a[i + 1]);
        broadcast(y0, b[i]);
        broadcast(y1, b[i + 1]);
        for (int v = 0; v < vectors; ++v) {
            // nextA is s[i], worked out from the old pair. It is stored in saOld only after sa has
            // moved on to s[i+1], because that update still reads the old saOld. For c = 1 and
            // samples 1, 2, the first step gives nextA = 1 and sa = 2 + 1 = 3, the same as two
            // single steps.
            const Vector nextA = (x0 - saOld[v]) + c[v] * sa[v];
            const Vector nextB = (y0 - sbOld[v]) + c[v] * sb[v];
            sa[v] = (x1 + c[v] * x0 - c[v] * saOld[v]) + d[v] * sa[v];
            sb[v] = (y1 + c[v] * y0 - c[v] * sbOld[v]) + d[v] * sb[v];
            saOld[v] = nextA;
            sbOld[v] = nextB;
        }
    }
    // Takes the one sample left when count is odd, by the plain recurrence. Continuing the example
    // with a third sample of 3: (3 - 1) + 3 = 5, so sa ends at 5 and saOld at 3.
    for (; i < count; ++i) {
        Vector x, y;
        broadcast(x, a[i]);
        broadcast(y, b[i]);
        for (int v = 0; v < vectors; ++v) {
            const Vector nextA = (x - saOld[v]) + c[v] * sa[v];
            const Vector nextB = (y - sbOld[v]) + c[v] * sb[v];
            saOld[v] = sa[v];
            sa[v] = nextA;
            sbOld[v] = sb[v];
            sb[v] = nextB;
        }
    }
    for (int v = 0; v < vectors; ++v) {
        for (int k = 0; k < lanes; ++k) {
            state.a1[v * lanes + k] = sa[v][k];
            state.a2[v * lanes + k] = saOld[v][k];
            state.b1[v * lanes + k] = sb[v][k];
            state.b2[v * lanes + k] = sbOld[v][k];
        }
    }
}

}  // namespace

void goertzelPortable(const float* a, const float* b, int32_t count,
                      const double (&coefficients)[kGoertzelFrequencies], GoertzelState& state)
{
    runRecurrence<Double2>(a, b, count, coefficients, state);
}

#ifdef TUNER_HAVE_X86_KERNELS
// The template is always inlined, so its four-lane arithmetic is built with this function's AVX2
// target. Call it only where the processor has AVX2, which selectGoertzelKernel checks first.
__attribute__((target("avx2"))) void
goertzelAvx2(const float* a, const float* b, int32_t count,
             const double (&coefficients)[kGoertzelFrequencies], GoertzelState& state)
{
    runRecurrence<Double4>(a, b, count, coefficients, state);
}
#endif

GoertzelKernel selectGoertzelKernel()
{
#ifdef TUNER_HAVE_X86_KERNELS
    if (processorHasAvx2()) {
        return goertzelAvx2;
    }
#endif
    return goertzelPortable;
}

}  // namespace tuner::detail
