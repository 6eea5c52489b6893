// The VST 2.4 effect "Tuner Precise": the tuner with the precise analysis
// instead of the standard one, under a unique ID of its own so that hosts
// keep both, and an editor of its own (PreciseTunerEditor). Everything else
// is the tuner's: one input passed through to one output, the vendor, the
// program.
//
// Its parameters: "Reference" (index 0), the pitch of A4 its notes are
// named against, then the instrument's "Tuning", "Capo", "Temperament",
// "Key", "Display" and "Strum" (indices 1 to 6, InstrumentParameters). A
// session saved with fewer parameters (Reference alone, or before Strum)
// restores those it has and leaves the others at their presets: Strum
// "Off".
//
// Its core reads strums too (a strum analysis beside the precise one):
// with Strum "On" and a tuning of at most seven strings, each readout also
// reads every string at once (ReadoutResult::strum).
//
// It is also the InstrumentSettings of its editor: what the user chooses
// there is set through the parameters as automation, so the host records
// it and keeps it with the session.
#pragma once

#include <cstdint>

#include "tuner/editor/InstrumentSettings.hpp"
#include "tuner/effect/InstrumentParameters.hpp"
#include "tuner/effect/ReferenceParameter.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace tuner {

class PreciseTunerEffect : public TunerEffect, public InstrumentSettings {
public:
    static constexpr int32_t kUniqueId = 0x67747570;  // 'gtup'
    static constexpr int32_t kReferenceIndex = 0;
    static constexpr int32_t kTuningIndex = 1;
    static constexpr int32_t kCapoIndex = 2;
    static constexpr int32_t kTemperamentIndex = 3;
    static constexpr int32_t kKeyIndex = 4;
    static constexpr int32_t kDisplayIndex = 5;
    static constexpr int32_t kStrumIndex = 6;
    static constexpr int32_t kParameterCount = 7;

    explicit PreciseTunerEffect(vst2::audioMasterCallback audioMaster);

    void getParameterName(int32_t index, char* text) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool string2parameter(int32_t index, char* text) override;

    // InstrumentSettings, for the editor (user-interface thread). The
    // choices set only the parameters whose values change, each as one
    // edit the host may record (beginEdit, setParameterAutomated, endEdit).
    InstrumentChoice instrumentChoice() const override;
    float referencePitchHz() const override;
    void chooseInstrument(const InstrumentChoice& choice) override;
    // Taken into 400..480 Hz; not a number is ignored.
    void chooseReferencePitch(float referenceHz) override;

private:
    void automate(int32_t index, float value);

    ReferenceParameter reference;
    InstrumentParameters instrument;
};

}  // namespace tuner
