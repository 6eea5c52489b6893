/*
 * Maps analysis names to new analysis objects, giving null for an unknown name. The name check and
 * the factory each compare against the same two constants, so a new name must go into both; strum
 * has its own factory and no name.
 */
#include "tuner/analysis/AnalysisChoice.hpp"

#include "tuner/analysis/precise/PreciseAnalysis.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "tuner/analysis/strum/StrumAnalysis.hpp"

namespace tuner {

bool isAnalysisName(const std::string& name)
{
    return name == kStandardAnalysisName || name == kPreciseAnalysisName;
}

std::unique_ptr<TunerAnalysis> createTunerAnalysis(const std::string& name)
{
    if (name == kStandardAnalysisName)
        return std::make_unique<StandardAnalysis>(kTunerLevelThreshold);
    if (name == kPreciseAnalysisName)
        return std::make_unique<PreciseAnalysis>(kTunerLevelThreshold);
    return nullptr;
}

std::unique_ptr<StrumAnalyzer> createStrumAnalysis()
{
    return std::make_unique<StrumAnalysis>(kTunerLevelThreshold);
}

}  // namespace tuner
