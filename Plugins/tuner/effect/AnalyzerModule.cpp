/*
 * Hands the effect's rate, start and stop calls to the analysis it owns; the destructor is defined
 * here because deleting a TunerAnalysis needs its complete type, which the header only declares.
 */
#include "tuner/effect/AnalyzerModule.hpp"

#include <utility>

#include "tuner/analysis/TunerAnalysis.hpp"

namespace tuner {

AnalyzerModule::AnalyzerModule(const SwitchValue* presets, std::unique_ptr<TunerAnalysis> analysis)
    : SwitchParameter<1>(presets), analysis(std::move(analysis))
{}

AnalyzerModule::~AnalyzerModule() = default;

void AnalyzerModule::setAnalyzerSampleRate(float sampleRateHz)
{
    analysis->setSampleRate(sampleRateHz);
}

void AnalyzerModule::startAnalyzer()
{
    analysis->start();
}

void AnalyzerModule::stopAnalyzer()
{
    analysis->stop();
}

}  // namespace tuner
