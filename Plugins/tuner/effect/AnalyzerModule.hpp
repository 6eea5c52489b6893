// The tuner's analyzer as the effect holds it: a switch parameter (kept for
// the effect's program layout; nothing reads its value) that also carries
// the PitchAnalyzer and forwards the effect's calls to it.
#pragma once

#include "tuner/analysis/PitchAnalyzer.hpp"
#include "tuner/effect/SwitchParameter.hpp"

namespace tuner {

class AnalyzerModule : public SwitchParameter<1> {
public:
    // presets: one switch value, owned by the caller. The analyzer is
    // constructed idle, with levelThreshold in linear full-scale units.
    AnalyzerModule(const SwitchValue* presets, float levelThreshold);

    // Control thread. The analyzer restarts when the rate differs from its own.
    void setAnalyzerSampleRate(float sampleRateHz) { analyzer.setSampleRate(sampleRateHz); }
    // Control thread. Restarts collection with an empty buffer; may allocate.
    void startAnalyzer() { analyzer.start(); }
    // Control thread. Releases the analyzer's buffers.
    void stopAnalyzer() { analyzer.stop(); }

    // Audio thread: hands one sample to the analyzer and answers it unchanged.
    float processSample(float x)
    {
        analyzer.pushSample(x);
        return x;
    }

    PitchAnalyzer& getAnalyzer() { return analyzer; }

private:
    PitchAnalyzer analyzer;
};

}  // namespace tuner
