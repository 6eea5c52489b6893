/*
 * Hands audio blocks and readouts to the free functions, which share this object's analyzer.
 */
#include "tuner/analysis/standard/StandardAnalysis.hpp"

#include "tuner/analysis/standard/BlockFeed.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"

namespace tuner {

float StandardAnalysis::feedBlock(const float* block, int32_t frames, float* passThrough)
{
    // Unqualified, the name would find this member and not compile.
    return tuner::feedBlock(analyzer, block, frames, passThrough);
}

ReadoutResult StandardAnalysis::runReadout(float inputLevel, float& shownFrequency)
{
    // Reference pitch is read anew at each readout, not stored here.
    return runPitchReadout(analyzer, inputLevel, shownFrequency, getReferencePitch());
}

}  // namespace tuner
