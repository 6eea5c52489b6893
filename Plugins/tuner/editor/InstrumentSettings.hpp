// What the precise editor's controls change, whoever keeps it: the VST
// effect (as parameters the host records), the LV2 UI (as the plug-in's
// input ports). The editor asks for the values it shows and hands over what
// the user chose; the owner answers the value it actually took.
//
// User-interface thread only.
#pragma once

#include "tuner/analysis/display/InstrumentChoice.hpp"

namespace tuner {

class InstrumentSettings {
public:
    virtual ~InstrumentSettings() = default;

    virtual InstrumentChoice instrumentChoice() const = 0;
    virtual float referencePitchHz() const = 0;

    // The user chose; the owner takes the values into their ranges.
    virtual void chooseInstrument(const InstrumentChoice& choice) = 0;
    virtual void chooseReferencePitch(float referenceHz) = 0;
};

}  // namespace tuner
