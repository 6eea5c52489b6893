#include "tuner/effect/AnalyzerModule.hpp"

namespace tuner {

AnalyzerModule::AnalyzerModule(const SwitchValue* presets, float levelThreshold)
    : SwitchParameter<1>(presets), analyzer(levelThreshold)
{}

}  // namespace tuner
