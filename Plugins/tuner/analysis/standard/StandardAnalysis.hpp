// The tuner's own analysis as a TunerAnalysis: the PitchAnalyzer's blocks,
// their autocorrelation and runPitchReadout, unchanged. It is what the
// "Tuner" plug-in runs and what tuner-cli runs unless told otherwise.
#pragma once

#include "tuner/analysis/standard/PitchAnalyzer.hpp"
#include "tuner/analysis/display/TunerAnalysis.hpp"

namespace tuner {

class StandardAnalysis final : public TunerAnalysis {
public:
    // levelThreshold as for PitchAnalyzer (kTunerLevelThreshold).
    explicit StandardAnalysis(float levelThreshold) : analyzer(levelThreshold) {}

    const char* name() const override { return kStandardAnalysisName; }

    void setSampleRate(float sampleRateHz) override { analyzer.setSampleRate(sampleRateHz); }
    void start() override { analyzer.start(); }
    void stop() override { analyzer.stop(); }

    float feedBlock(const float* block, int32_t frames, float* passThrough) override;
    ReadoutResult runReadout(float inputLevel, float& shownFrequency) override;

    PitchAnalyzer& getAnalyzer() { return analyzer; }

private:
    PitchAnalyzer analyzer;
};

}  // namespace tuner
