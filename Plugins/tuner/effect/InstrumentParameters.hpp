// "Tuning", "Capo", "Temperament", "Key", "Display" and "Strum": the
// precise tuner's instrument choice as six stepped parameters, one per
// field of an InstrumentChoice, answered by this one object for the value
// numbers of Field (the effect maps its host indices onto them).
//
// Each parameter's 0..1 is divided into its choices' equal steps
// (StepRange): the host's value is taken to the nearest one, and getValue
// answers the step's own value, so what a host saves restores the same
// choice. Displays are the choices' titles (InstrumentChoiceTitles.hpp);
// effString2Parameter takes the titles and the command-line names. Every
// change goes to the core at once, so a host that restores the parameters
// with its session restores the instrument.
//
// Threads: setValue may run on the host's audio thread while another
// thread reads values and displays or sets another field; nothing
// allocates or locks there. Each program's choice is one packed atomic
// word.
#pragma once

#include <atomic>
#include <cstdint>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/effect/ModuleState.hpp"
#include "tuner/effect/Parameter.hpp"

namespace tuner {

class TunerCore;

class InstrumentParameters : public Parameter {
public:
    // Value numbers, in the order of the host indices that follow Reference.
    enum Field : int32_t { kTuning, kCapo, kTemperament, kKey, kDisplay, kStrum };
    static constexpr int32_t kFieldCount = 6;

    // Names and displays take up to this many bytes with their terminator.
    // The interface names 8 for parameter strings, but hosts hand over
    // buffers of 32 bytes and more for them (names and displays longer than
    // 8 are everywhere among plug-ins), and a title such as "Guitar drop D"
    // is what users pick from. The label stays within 8: it is empty.
    static constexpr int kTextBytes = 24;

    // core outlives the parameters; it is told the preset (the default
    // choice: chromatic, no capo, equal on C, needle and strobe, strum off)
    // at once.
    explicit InstrumentParameters(TunerCore& core);
    ~InstrumentParameters() = default;

    void selectProgram(int32_t program) override;
    void loadPreset() override;
    // Values outside 0..1 are taken to its ends; not a number is ignored.
    void setValue(int32_t index, float value) override;
    float getValue(int32_t index) override;
    void getName(int32_t index, char* text) override;
    void getDisplay(int32_t index, char* text) override;
    void getLabel(int32_t index, char* text) override;
    int32_t string2parameter(int32_t index, const char* text) override;

    // The current program's choice. Any thread.
    InstrumentChoice choice() const;

    // A field's choice within a choice (0 .. steps - 1), and the host's 0..1
    // that selects it.
    static int32_t stepOf(const InstrumentChoice& choice, int32_t field);
    static float valueOfStep(int32_t field, int32_t step);

private:
    // Sets one field of the current program's choice; the core hears of it
    // when it changed.
    void setStep(int32_t field, int32_t step);
    // Hands the current program's choice to the core, again until what it
    // handed over is still the choice: two threads setting fields at once
    // may hand theirs over in either order, and the last must win.
    void publish();

    TunerCore& core;
    std::atomic<uint32_t> packedChoices[kProgramCount];
    static_assert(std::atomic<uint32_t>::is_always_lock_free, "the audio thread may set it");
};

}  // namespace tuner
