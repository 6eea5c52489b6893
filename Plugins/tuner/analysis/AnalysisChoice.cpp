#include "tuner/analysis/AnalysisChoice.hpp"

#include "tuner/analysis/StandardAnalysis.hpp"

namespace tuner {

bool isAnalysisName(const std::string& name)
{
    return name == kStandardAnalysisName;
}

std::unique_ptr<TunerAnalysis> createTunerAnalysis(const std::string& name)
{
    if (name == kStandardAnalysisName)
        return std::make_unique<StandardAnalysis>(kTunerLevelThreshold);
    return nullptr;
}

}  // namespace tuner
