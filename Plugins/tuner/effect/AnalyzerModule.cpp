/*
 * Owns the core for the effect's lifetime and passes analysis calls straight to it, adding no
 * state or locking of its own.
 */
#include "tuner/effect/AnalyzerModule.hpp"

#include <utility>

#include "tuner/core/TunerCore.hpp"

namespace tuner {

AnalyzerModule::AnalyzerModule(const SwitchValue* presets, std::unique_ptr<TunerAnalysis> analysis,
                               std::unique_ptr<StrumAnalyzer> strum)
    : SwitchParameter<1>(presets),
      core(std::make_unique<TunerCore>(std::move(analysis), std::move(strum)))
{}

// Defined here because destroying the unique_ptr needs the complete TunerCore, which the header
// only declares.
AnalyzerModule::~AnalyzerModule() = default;

TunerAnalysis& AnalyzerModule::getAnalysis()
{
    return core->getAnalysis();
}

void AnalyzerModule::setAnalyzerSampleRate(float sampleRateHz)
{
    core->setSampleRate(sampleRateHz);
}

void AnalyzerModule::startAnalyzer()
{
    core->start();
}

void AnalyzerModule::stopAnalyzer()
{
    core->stop();
}

}  // namespace tuner
