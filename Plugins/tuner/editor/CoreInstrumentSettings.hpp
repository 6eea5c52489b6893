// Instrument settings kept where the editor's readings are named: in a
// TunerCore, which then names every reading against them, or, for an
// editor without a core, in this object alone. For an owner that keeps no
// settings of its own (no parameters, no ports to report them in).
//
// User-interface thread, like InstrumentSettings; the core takes the
// values from any thread.
#pragma once

#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/editor/InstrumentSettings.hpp"

namespace tuner {

class TunerCore;

class CoreInstrumentSettings : public InstrumentSettings {
public:
    // core may be null; it outlives the settings.
    explicit CoreInstrumentSettings(TunerCore* core);

    InstrumentChoice instrumentChoice() const override;
    float referencePitchHz() const override;
    void chooseInstrument(const InstrumentChoice& choice) override;
    void chooseReferencePitch(float referenceHz) override;

private:
    TunerCore* const core;
    InstrumentChoice choice;
    float referenceHz = kDefaultReferenceHz;
};

}  // namespace tuner
