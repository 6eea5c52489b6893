// The butterflies of one radix-2 stage of span 2h over n complex points
// (real and imaginary parts apart), with the stage's twiddle factors
// wRe/wIm[0..h-1]; h is a power of two of at least 4.
//
// The kernels run the same operations in the same order (no fused
// multiply-adds), four points to a vector or eight, so all of them give
// bit-identical results on every processor.
#pragma once

#include <cstdint>

#include "tuner/analysis/display/internal/ProcessorFeatures.hpp"

namespace tuner::detail {

using ButterflyKernel = void (*)(float* re, float* im, const float* wRe, const float* wIm,
                                 int32_t n, int32_t h);

// Four to a vector; every build and every processor.
void butterfliesPortable(float* re, float* im, const float* wRe, const float* wIm, int32_t n,
                         int32_t h);

#ifdef TUNER_HAVE_X86_KERNELS
// Eight to a vector where the span allows.
void butterfliesAvx2(float* re, float* im, const float* wRe, const float* wIm, int32_t n,
                     int32_t h);
#endif

// The fastest variant this processor runs, decided at run time.
ButterflyKernel selectButterflyKernel();

}  // namespace tuner::detail
