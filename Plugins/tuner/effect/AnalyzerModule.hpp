// The tuner's analysis as the effect holds it: a switch parameter (kept for
// the effect's program layout; nothing reads its value) that also owns the
// effect's TunerCore, the analysis with its input level and shown frequency
// (and a strum analysis, for an effect that reads strums), and forwards the
// effect's calls to it.
#pragma once

#include <memory>

#include "tuner/effect/SwitchParameter.hpp"

namespace tuner {

class StrumAnalyzer;
class TunerAnalysis;
class TunerCore;

class AnalyzerModule : public SwitchParameter<1> {
public:
    // presets: one switch value, owned by the caller. analysis: not null,
    // constructed idle. strum: null, or an idle strum analysis.
    AnalyzerModule(const SwitchValue* presets, std::unique_ptr<TunerAnalysis> analysis,
                   std::unique_ptr<StrumAnalyzer> strum = nullptr);
    ~AnalyzerModule();

    // Control thread. The analysis restarts when the rate differs from its own.
    void setAnalyzerSampleRate(float sampleRateHz);
    // Control thread. Restarts collection with an empty buffer; may allocate.
    void startAnalyzer();
    // Control thread. Releases the analysis's buffers.
    void stopAnalyzer();

    TunerCore& getCore() { return *core; }
    TunerAnalysis& getAnalysis();

private:
    const std::unique_ptr<TunerCore> core;
};

}  // namespace tuner
