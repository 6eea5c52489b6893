/*
 * Sends one audio block through peak measurement and into the analyzer; the peak also covers
 * samples the analyzer drops.
 */
#include "tuner/analysis/standard/BlockFeed.hpp"

#include "tuner/analysis/display/BlockPeak.hpp"

namespace tuner {

float feedBlock(PitchAnalyzer& analyzer, const float* block, int32_t frames, float* passThrough)
{
    if (block == nullptr || frames <= 0)
        return 0.0f;
    const float peak = copyThroughAndMeasurePeak(block, frames, passThrough);
    analyzer.pushSamples(block, frames);
    return peak;
}

}  // namespace tuner
