// Goertzel's recurrence s[i] = x[i] + 2 cos(omega) s[i-1] - s[i-2] over two
// stretches and kGoertzelFrequencies frequencies at once: independent
// chains, which vectorise and which the processor overlaps. For a stretch
// of N samples it leaves y = s[N-1] - e^(-i omega) s[N-2] =
// e^(i omega (N-1)) X(omega), X being the stretch's spectrum at omega.
//
// The kernels run the same operations in the same order (no fused
// multiply-adds), two frequencies to a vector or four, so all of them give
// bit-identical results on every processor.
#pragma once

#include <cstdint>

#include "tuner/analysis/display/internal/ProcessorFeatures.hpp"

namespace tuner::detail {

inline constexpr int kGoertzelFrequencies = 4;

// s[N-1] and s[N-2] of each frequency, for each stretch.
struct GoertzelState {
    double a1[kGoertzelFrequencies] = {};  // first stretch: s[i-1], s[i-2]
    double a2[kGoertzelFrequencies] = {};
    double b1[kGoertzelFrequencies] = {};  // second stretch
    double b2[kGoertzelFrequencies] = {};
};

// Runs the recurrence over a[0..count-1] and b[0..count-1] for the four
// coefficients 2 cos(omega).
using GoertzelKernel = void (*)(const float* a, const float* b, int32_t count,
                                const double (&coefficients)[kGoertzelFrequencies],
                                GoertzelState& state);

// Two frequencies to a vector; every build and every processor.
void goertzelPortable(const float* a, const float* b, int32_t count,
                      const double (&coefficients)[kGoertzelFrequencies], GoertzelState& state);

#ifdef TUNER_HAVE_X86_KERNELS
// Four to a vector.
void goertzelAvx2(const float* a, const float* b, int32_t count,
                  const double (&coefficients)[kGoertzelFrequencies], GoertzelState& state);
#endif

// The fastest variant this processor runs, decided at run time.
GoertzelKernel selectGoertzelKernel();

}  // namespace tuner::detail
