// Kernels of the direct autocorrelation: r[i] = sum over j < n of x[i + j] x[j]
// for every lag i < n, from samples already widened to double.
//
// Every product of two floats is exact in double (24 + 24 significant bits),
// so only the order of the additions can change a sum. The kernels compute
// groups of neighbouring lags at once (one vector lane per lag) and split each
// sum into kSummationParts partial sums, partial p taking the terms with
// j % kSummationParts == p in increasing j, added as (p0 + p1) + (p2 + p3).
// Every variant uses exactly this order, so all of them give bit-identical
// results on every processor; they differ from the plain left-to-right sum by
// ordinary double rounding only, far below the float the result is stored in.
#pragma once

#include <cstdint>

#include "tuner/analysis/display/internal/ProcessorFeatures.hpp"

namespace tuner::detail {

constexpr int32_t kSummationParts = 4;

// The widened buffer holds the 2n samples and then at least this many zeros:
// the kernels compute whole groups of lags and discard those past n.
constexpr int32_t kDirectLagPadding = 64;

using DirectCorrelationKernel = void (*)(const double* widened, int32_t lagCount, float* output);

// Portable vector code; every build and every processor.
void directCorrelationPortable(const double* widened, int32_t lagCount, float* output);

#ifdef TUNER_HAVE_X86_KERNELS
void directCorrelationAvx2(const double* widened, int32_t lagCount, float* output);
void directCorrelationAvx512(const double* widened, int32_t lagCount, float* output);
#endif

// The fastest variant this processor runs, decided at run time.
DirectCorrelationKernel selectDirectCorrelationKernel();

}  // namespace tuner::detail
