/*
 * Answers from the core when there is one and from its own fields otherwise; a choice is clamped,
 * stored here and then passed to the core.
 */
#include "tuner/editor/CoreInstrumentSettings.hpp"

#include "tuner/core/TunerCore.hpp"

namespace tuner {

CoreInstrumentSettings::CoreInstrumentSettings(TunerCore* core) : core(core) {}

InstrumentChoice CoreInstrumentSettings::instrumentChoice() const
{
    return core != nullptr ? core->getInstrumentChoice() : choice;
}

float CoreInstrumentSettings::referencePitchHz() const
{
    return core != nullptr ? core->getReferencePitch() : referenceHz;
}

void CoreInstrumentSettings::chooseInstrument(const InstrumentChoice& chosen)
{
    // Clamped before it is stored, so that without a core the getter still answers a value in
    // range.
    choice = clampedChoice(chosen);
    if (core != nullptr)
        core->setInstrumentChoice(choice);
}

void CoreInstrumentSettings::chooseReferencePitch(float chosenHz)
{
    referenceHz = clampReferencePitch(chosenHz);
    if (core != nullptr)
        core->setReferencePitch(referenceHz);
}

}  // namespace tuner
