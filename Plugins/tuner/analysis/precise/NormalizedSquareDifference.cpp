/*
 * Computes the function in one pass over the lags: the autocorrelation supplies the products,
 * while the sum of squares is updated from one lag to the next instead of being summed afresh.
 * configure sizes the buffers that compute reuses, so a compute allocates none of them and
 * overwrites the previous values.
 */
#include "tuner/analysis/precise/NormalizedSquareDifference.hpp"

#include <cmath>
#include <new>

namespace tuner {

bool NormalizedSquareDifference::configure(int32_t windowLength, int32_t lagCount)
{
    release();
    if (lagCount < 2 || lagCount > windowLength / 2 ||
        !autocorrelation.configure(windowLength, lagCount)) {
        return false;
    }
    centered.reset(new (std::nothrow) float[static_cast<size_t>(windowLength)]);
    products.reset(new (std::nothrow) double[static_cast<size_t>(lagCount)]);
    function.reset(new (std::nothrow) float[static_cast<size_t>(lagCount)]);
    if (!centered || !products || !function) {
        release();
        return false;
    }
    window = windowLength;
    lags = lagCount;
    return true;
}

void NormalizedSquareDifference::release()
{
    autocorrelation.release();
    centered.reset();
    products.reset();
    function.reset();
    window = lags = 0;
}

bool NormalizedSquareDifference::compute(const float* block)
{
    // lags is set only once configure has fully succeeded, so zero means there are no buffers to
    // use.
    if (lags == 0) {
        return false;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < window; ++i) {
        sum += block[i];
    }
    const double mean = sum / window;
    double energy = 0.0;
    for (int32_t i = 0; i < window; ++i) {
        const double value = block[i] - mean;
        centered[i] = static_cast<float>(value);
        energy += value * value;
    }
    // The negated test also catches NaN; the small limit keeps rounding residue of a constant
    // block from being scaled up into a false period.
    if (!(energy > 1e-20) || !std::isfinite(energy)) {
        return false;
    }
    autocorrelation.compute(centered.get(), products.get());
    // m(t) drops the squares of the samples that leave the sums: the first
    // t at the front of x[j] and the last t at the back of x[j+t].
    double squares = 2.0 * energy;
    function[0] = 1.0f;
    for (int32_t t = 1; t < lags; ++t) {
        const double front = centered[t - 1];
        const double back = centered[window - t];
        squares -= front * front + back * back;
        // For eight samples alternating 1 and -1, squares starts at 16; lag 1 gives 2 x -7 / 14 =
        // -1 and lag 2 gives 2 x 6 / 12 = 1. When nothing is left in squares, 0 avoids the
        // division.
        function[t] = squares > 0.0 ? static_cast<float>(2.0 * products[t] / squares) : 0.0f;
    }
    return true;
}

}  // namespace tuner
