// One instance of a tuner as an LV2 plug-in: the audio passes through bit
// for bit while the instance feeds its TunerAnalysis, and every 100 ms of
// audio (counted in frames) it runs one readout and publishes it on its
// output control ports (TunerPorts.hpp), where a host can show, record and
// automate it without any UI.
//
// Threads, as LV2 defines them: the constructor, activate, deactivate and
// the destructor on the host's instantiation thread (they may allocate);
// connectPort and run on the audio thread. run allocates nothing, locks
// nothing and makes no system call; one readout (one autocorrelation of an
// 80 ms block) is the most one call does per 100 ms of audio.
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/lv2/TunerPorts.hpp"

namespace tuner {

class TunerAnalysis;

class TunerLv2Plugin {
public:
    // analysis: the tuner's analysis, or null (the instance is then not
    // usable). hasReference: the instance has the reference input port.
    TunerLv2Plugin(std::unique_ptr<TunerAnalysis> analysis, double sampleRateHz, bool hasReference);
    ~TunerLv2Plugin();
    TunerLv2Plugin(const TunerLv2Plugin&) = delete;
    TunerLv2Plugin& operator=(const TunerLv2Plugin&) = delete;

    bool isUsable() const { return analysis != nullptr; }

    void connectPort(uint32_t port, void* data);
    // Starts the analysis afresh; the next readout comes after 100 ms.
    void activate();
    // Audio thread. frames may be 0. The input and output may be one buffer.
    void run(uint32_t frames);
    // Stops the analysis and releases its buffers.
    void deactivate();

private:
    void readout();
    void writeOutputs();

    std::unique_ptr<TunerAnalysis> analysis;
    const bool hasReference;
    int32_t readoutPeriodFrames;
    int32_t framesToReadout;
    float peak = 0.0f;            // largest |sample| since the last readout
    float shownFrequency = 0.0f;  // the analysis's smoothing state
    lv2port::ReadoutPorts values;

    const float* input = nullptr;
    float* output = nullptr;
    const float* reference = nullptr;
    float* controls[lv2port::kStandardPortCount] = {};  // output controls by index
};

}  // namespace tuner
