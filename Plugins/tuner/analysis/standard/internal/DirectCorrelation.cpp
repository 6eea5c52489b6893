#include "tuner/analysis/standard/internal/DirectCorrelation.hpp"

#include <cstring>

namespace tuner::detail {
namespace {

typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));

// Vectors are passed by reference only: returning one by value from a
// function compiled without AVX would change the calling convention.
template <typename Vector>
[[gnu::always_inline]] inline void multiplyAdd(Vector& sum, const Vector& broadcast,
                                               const double* source)
{
    Vector lanes;
    std::memcpy(&lanes, source, sizeof lanes);
    sum += broadcast * lanes;
}

// Every lane set to value. (Vector{} + value would add a zero: that is not
// a no-op in IEEE arithmetic, so the compiler has to keep the addition.)
template <typename Vector>
[[gnu::always_inline]] inline void broadcast(Vector& lanes, double value)
{
    constexpr int Lanes = sizeof(Vector) / sizeof(double);
#pragma GCC unroll 8
    for (int lane = 0; lane < Lanes; ++lane) {
        lanes[lane] = value;
    }
}

// The at most three terms j, j + 1, j + 2 below lagCount that the main loop
// of correlateLagGroup leaves; term j belongs to part j % 4.
template <typename Vector, int Blocks>
[[gnu::always_inline]] inline void
addRemainingTerms(const double* x, const double* shifted, int32_t lagCount, int32_t j,
                  Vector (&part0)[Blocks], Vector (&part1)[Blocks], Vector (&part2)[Blocks])
{
    constexpr int Lanes = sizeof(Vector) / sizeof(double);
    const int32_t remaining = lagCount - j;
    Vector x0, x1, x2;
    broadcast(x0, remaining > 0 ? x[j] : 0.0);
    broadcast(x1, remaining > 1 ? x[j + 1] : 0.0);
    broadcast(x2, remaining > 2 ? x[j + 2] : 0.0);
#pragma GCC unroll 8
    for (int b = 0; b < Blocks; ++b) {
        const double* lanes = shifted + b * Lanes + j;
        if (remaining > 0)
            multiplyAdd(part0[b], x0, lanes);
        if (remaining > 1)
            multiplyAdd(part1[b], x1, lanes + 1);
        if (remaining > 2)
            multiplyAdd(part2[b], x2, lanes + 2);
    }
}

// One group of Lanes x Blocks neighbouring lags starting at firstLag: every
// lane accumulates one lag, in kSummationParts partial sums (see the header).
// The inner loop loads each shifted block once per j and shares the
// broadcast x[j] among all lags of the group.
template <typename Vector, int Blocks>
[[gnu::always_inline]] inline void correlateLagGroup(const double* x, int32_t lagCount,
                                                     int32_t firstLag, float* output)
{
    constexpr int Lanes = sizeof(Vector) / sizeof(double);
    static_assert(kSummationParts == 4, "the tail and the final sum below assume four parts");
    Vector part0[Blocks] = {};
    Vector part1[Blocks] = {};
    Vector part2[Blocks] = {};
    Vector part3[Blocks] = {};
    const double* shifted = x + firstLag;

    // The loops over b must be unrolled so that the partial sums stay in
    // registers.
    int32_t j = 0;
    for (; j + 4 <= lagCount; j += 4) {
        Vector x0, x1, x2, x3;
        broadcast(x0, x[j]);
        broadcast(x1, x[j + 1]);
        broadcast(x2, x[j + 2]);
        broadcast(x3, x[j + 3]);
#pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b) {
            const double* lanes = shifted + b * Lanes + j;
            multiplyAdd(part0[b], x0, lanes);
            multiplyAdd(part1[b], x1, lanes + 1);
            multiplyAdd(part2[b], x2, lanes + 2);
            multiplyAdd(part3[b], x3, lanes + 3);
        }
    }
    addRemainingTerms<Vector, Blocks>(x, shifted, lagCount, j, part0, part1, part2);

#pragma GCC unroll 8
    for (int b = 0; b < Blocks; ++b) {
        const Vector sum = (part0[b] + part1[b]) + (part2[b] + part3[b]);
        for (int lane = 0; lane < Lanes; ++lane) {
            const int32_t lag = firstLag + b * Lanes + lane;
            if (lag < lagCount) {
                output[lag] = static_cast<float>(sum[lane]);
            }
        }
    }
}

template <typename Vector, int Blocks>
[[gnu::always_inline]] inline void correlateAllLags(const double* x, int32_t lagCount,
                                                    float* output)
{
    constexpr int32_t lagsPerGroup = static_cast<int32_t>(sizeof(Vector) / sizeof(double)) * Blocks;
    static_assert(lagsPerGroup - 1 <= kDirectLagPadding, "the padding must cover a whole group");
    for (int32_t firstLag = 0; firstLag < lagCount; firstLag += lagsPerGroup) {
        correlateLagGroup<Vector, Blocks>(x, lagCount, firstLag, output);
    }
}

}  // namespace

void directCorrelationPortable(const double* widened, int32_t lagCount, float* output)
{
    correlateAllLags<Double2, 2>(widened, lagCount, output);
}

#ifdef TUNER_HAVE_X86_KERNELS

__attribute__((target("avx2"))) void directCorrelationAvx2(const double* widened, int32_t lagCount,
                                                           float* output)
{
    correlateAllLags<Double4, 2>(widened, lagCount, output);
}

__attribute__((target("avx512f"))) void directCorrelationAvx512(const double* widened,
                                                                int32_t lagCount, float* output)
{
    correlateAllLags<Double8, 2>(widened, lagCount, output);
}

#endif

DirectCorrelationKernel selectDirectCorrelationKernel()
{
#ifdef TUNER_HAVE_X86_KERNELS
    if (processorHasAvx512()) {
        return directCorrelationAvx512;
    }
    if (processorHasAvx2()) {
        return directCorrelationAvx2;
    }
#endif
    return directCorrelationPortable;
}

}  // namespace tuner::detail
