/*
 * Finds the largest magnitude in a block of samples, optionally copying the block in the same
 * pass. The entry point turns away empty input, then picks one of two loops, so that choice is
 * made once per block and not per sample.
 */
#include "tuner/analysis/display/BlockPeak.hpp"

#include <cmath>

namespace tuner {
namespace {

// Loops of their own so that the compiler can vectorise them.
float copyAndMeasurePeak(const float* input, float* output, int32_t frames)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float x = input[i];
        const float magnitude = std::fabs(x);
        if (magnitude > peak)
            peak = magnitude;
        output[i] = x;
    }
    return peak;
}

}  // namespace

float measurePeak(const float* input, int32_t frames)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float magnitude = std::fabs(input[i]);
        if (magnitude > peak)
            peak = magnitude;
    }
    return peak;
}

float copyThroughAndMeasurePeak(const float* block, int32_t frames, float* passThrough)
{
    if (block == nullptr || frames <= 0)
        return 0.0f;
    // An in-place block takes the measuring loop, as its samples already lie where they belong.
    return passThrough != nullptr && passThrough != block
               ? copyAndMeasurePeak(block, passThrough, frames)
               : measurePeak(block, frames);
}

}  // namespace tuner
