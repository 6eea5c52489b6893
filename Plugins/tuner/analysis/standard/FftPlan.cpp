/*
 * Builds a small table of per-stage rotation steps, then uses it for in-place transforms in either
 * direction. transform() first reorders the points by reversed index bits, which lets the stages
 * combine neighbouring groups of 1, 2, 4 and more points without a second buffer.
 */
#include "tuner/analysis/standard/FftPlan.hpp"

#include <cmath>
#include <new>
#include <utility>

namespace tuner {

FftPlan::FftPlan(int32_t stageCount)
{
    if (stageCount <= 0 || stageCount > kMaxStages) {
        return;
    }
    stages = stageCount;
    size = int32_t{1} << stageCount;
    floatCount = 2 * size;
    twiddles.reset(new (std::nothrow) float[2 * static_cast<size_t>(stageCount)]);
    if (!twiddles) {
        return;
    }
    for (int32_t s = 0; s < stageCount; ++s) {
        const double angle = 6.283185307179586 / std::ldexp(1.0, s + 1);
        twiddles[2 * s] = static_cast<float>(std::cos(angle));
        twiddles[2 * s + 1] = static_cast<float>(std::sin(angle));
    }
}

void FftPlan::permuteBitReversed(float* data) const
{
    // Index 0 and the last index, all ones, are their own reversals and need no visit.
    for (int32_t k = 1; k < size - 1; ++k) {
        int32_t reversed = 0;
        for (int32_t bit = 0; bit < stages; ++bit) {
            reversed |= ((k >> bit) & 1) << (stages - 1 - bit);
        }
        // Swaps each pair once. With 8 points, 1 and 4 trade places at k = 1; swapping again at k
        // = 4 would undo it.
        if (k < reversed) {
            std::swap(data[2 * k], data[2 * reversed]);
            std::swap(data[2 * k + 1], data[2 * reversed + 1]);
        }
    }
}

bool FftPlan::transform(float* data, bool inverse) const
{
    if (!twiddles) {
        return false;
    }
    permuteBitReversed(data);
    const float sign = inverse ? 1.0f : -1.0f;
    for (int32_t s = 0; s < stages; ++s) {
        const int32_t half = int32_t{1} << s;
        const float stepRe = twiddles[2 * s];
        const float stepIm = sign * twiddles[2 * s + 1];
        float wRe = 1.0f;
        float wIm = 0.0f;
        // Taking all butterflies that share a factor together means the recurrence advances only
        // once per m.
        for (int32_t m = 0; m < half; ++m) {
            for (int32_t i = m; i < size; i += 2 * half) {
                float* a = data + 2 * i;
                float* b = data + 2 * (i + half);
                const float tRe = wRe * b[0] - wIm * b[1];
                const float tIm = wRe * b[1] + wIm * b[0];
                b[0] = a[0] - tRe;
                b[1] = a[1] - tIm;
                a[0] = a[0] + tRe;
                a[1] = a[1] + tIm;
            }
            const float nextRe = stepRe * wRe - stepIm * wIm;
            const float nextIm = stepRe * wIm + stepIm * wRe;
            wRe = nextRe;
            wIm = nextIm;
        }
    }
    return true;
}

}  // namespace tuner
