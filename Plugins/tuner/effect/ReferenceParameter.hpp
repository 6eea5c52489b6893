// "Reference", the precise tuner's first parameter: the pitch of A4 that its
// notes are named against. The host's 0..1 maps linearly onto 400.0..480.0 Hz
// (0.5 is 440.0), shown as "440.0" with the label "Hz". It keeps one value
// per program, preset to 440 Hz, and hands every change to the analysis, so
// a host that restores the parameter with its session restores the tuning.
#pragma once

#include <atomic>
#include <cstdint>

#include "tuner/effect/Parameter.hpp"
#include "tuner/effect/ModuleState.hpp"

namespace tuner {

class TunerAnalysis;

class ReferenceParameter : public Parameter {
public:
    // analysis outlives the parameter; it is told the preset at once.
    explicit ReferenceParameter(TunerAnalysis& analysis);
    ~ReferenceParameter() = default;

    void selectProgram(int32_t program) override;
    void loadPreset() override;
    // Values outside 0..1 are taken to its ends; not a number is ignored.
    // Any thread (hosts automate from their audio thread): the analysis
    // takes the new reference without a lock.
    void setValue(int32_t index, float value) override;
    float getValue(int32_t index) override;
    void getName(int32_t index, char* text) override;
    void getDisplay(int32_t index, char* text) override;
    void getLabel(int32_t index, char* text) override;
    // "442", "442.5" or "442.5 Hz": a reference in Hz, 400 to 480.
    int32_t string2parameter(int32_t index, const char* text) override;

    // The current program's reference in Hz. Any thread.
    float referenceHz() const;

    static float hertzOf(float value);
    static float valueOf(float hertz);

private:
    void apply();

    TunerAnalysis& analysis;
    // Written by setValue on whichever thread the host automates from, read
    // by getValue and getDisplay on another: each a whole float, relaxed
    // (the value is all that is handed over).
    std::atomic<float> values[kProgramCount];
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread may set it");
};

}  // namespace tuner
