#include "tuner/core/TunerCore.hpp"

#include <utility>

namespace tuner {

TunerCore::TunerCore(std::unique_ptr<TunerAnalysis> analysisToRun)
    : analysis(std::move(analysisToRun))
{}

float TunerCore::processBlock(const float* input, float* passThrough, int32_t frames)
{
    const float peak = analysis->feedBlock(input, frames, passThrough);
    inputLevel.report(peak);
    return peak;
}

ReadoutResult TunerCore::readout()
{
    return readout(inputLevel.take());
}

ReadoutResult TunerCore::readout(float inputLevelTaken)
{
    return analysis->runReadout(inputLevelTaken, shownFrequency);
}

}  // namespace tuner
