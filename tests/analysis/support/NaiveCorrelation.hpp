// The direct autocorrelation exactly as defined, one lag after another and
// each sum from left to right in double: the yardstick the engine's
// vectorised kernels are tested and benchmarked against.
#pragma once

#include <cstdint>

namespace tuner::testing {

// r[i] = sum over j < n of x[i + j] * x[j], for i < n; x holds 2n samples.
inline void naiveDirectCorrelation(const float* x, int32_t n, float* r)
{
    for (int32_t lag = 0; lag < n; ++lag) {
        double sum = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            sum += static_cast<double>(x[lag + j]) * static_cast<double>(x[j]);
        }
        r[lag] = static_cast<float>(sum);
    }
}

// sum over j < n of |x[i + j] * x[j]|: the scale of the rounding error of
// any order of summation of lag i.
inline double absoluteProductSum(const float* x, int32_t n, int32_t lag)
{
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const double product = static_cast<double>(x[lag + j]) * static_cast<double>(x[j]);
        sum += product < 0.0 ? -product : product;
    }
    return sum;
}

}  // namespace tuner::testing
