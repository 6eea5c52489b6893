// The precise tuner's settings as its LV2 UI keeps them: the plug-in's
// input ports (reference, tuning, capo, temperament, key, display, strum),
// and the targets of the chosen tuning's strings they give. The
// host tells the UI their values (port events: at the start, after a
// session is loaded, after the user changed them in the host's own
// controls); what the editor chooses goes to the plug-in through the host's
// write function, a port at a time, and is the value shown from then on
// (hosts need not echo a UI's own writes back).
//
// UI thread only.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "tuner/analysis/display/Tuning.hpp"
#include "tuner/editor/InstrumentSettings.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace tuner {

class TunerLv2InstrumentSettings final : public InstrumentSettings {
public:
    // write and controller: the host's, as the UI was instantiated with
    // them. Without a write function the plug-in cannot be told: a choice
    // then changes nothing.
    TunerLv2InstrumentSettings(LV2UI_Write_Function write, LV2UI_Controller controller);

    // A port's value from the host: taken when the port is one of the
    // settings' (true), else left to the caller (false).
    bool portEvent(uint32_t port, float value);

    InstrumentChoice instrumentChoice() const override;
    float referencePitchHz() const override;
    // Writes the ports whose values change, each taken into its range.
    void chooseInstrument(const InstrumentChoice& choice) override;
    // Writes the reference, taken into 400..480 Hz; not a number changes
    // nothing.
    void chooseReferencePitch(float referenceHz) override;

    // The strings of the chosen tuning; 0 when chromatic.
    int stringCount() const { return tuningStringCount; }
    // Each string's target in Hz, in the tuning's order, as the plug-in
    // names against it (temperament, key, capo and reference included);
    // the first stringCount() of them, at most kMostStrumStrings, are set.
    const float* stringTargetsHz() const { return targetsHz; }
    // How the tuning writes each of its stringCount() strings ("Eb2" with a
    // flat), in its order, so that the reading is named as the plug-in
    // names it.
    const Accidentals* stringSpellings() const { return spellings; }

private:
    void writePort(uint32_t port, float value);
    // The string count and targets, again for the settings as they are.
    void updateTargets();

    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    lv2port::InstrumentPorts ports;
    float referenceHz = kDefaultReferenceHz;
    int tuningStringCount = 0;
    float targetsHz[kMostStrumStrings] = {};
    Accidentals spellings[kMostTuningStrings] = {};
};

}  // namespace tuner
