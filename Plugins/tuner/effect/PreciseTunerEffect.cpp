/*
 * Ties host indices to two Parameter objects and turns the editor's choices into host-visible
 * edits. The constructor fills the registry that findParameter searches, so name, automation and
 * text requests reach whichever object owns the index. An editor choice is compared with the live
 * values, and each difference goes out through automate; reads come from the same two objects, so
 * the effect holds no second copy to keep in step.
 */
#include "tuner/effect/PreciseTunerEffect.hpp"

#include <cmath>
#include <new>

#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"

namespace tuner {

static_assert(PreciseTunerEffect::kTuningIndex + InstrumentParameters::kFieldCount ==
                  PreciseTunerEffect::kParameterCount,
              "the instrument's fields follow Reference, one index each");

PreciseTunerEffect::PreciseTunerEffect(vst2::audioMasterCallback audioMaster)
    : TunerEffect(audioMaster, Identity{kUniqueId, "Tuner Precise", kParameterCount},
                  createTunerAnalysis(kPreciseAnalysisName), createStrumAnalysis()),
      reference(getAnalysis()),
      instrument(getCore())
{
    reference.mapIndex(kReferenceIndex, 0);
    registry[kReferenceIndex] = &reference;
    parameterList.push_back(&reference);
    for (int32_t field = 0; field < InstrumentParameters::kFieldCount; ++field) {
        instrument.mapIndex(kTuningIndex + field, field);
        registry[kTuningIndex + field] = &instrument;
    }
    // Listed once although registered under six indices: the list is walked per object, so one
    // program change or preset load reaches it once. The base constructor made its walk before
    // either entry existed, which is why both parameters set their own presets when constructed.
    parameterList.push_back(&instrument);
    // The editor's controls change this effect's parameters, so that the
    // host records every click.
    createEditor([this] { return new (std::nothrow) PreciseTunerEditor(this, &getCore(), this); });
}

void PreciseTunerEffect::getParameterName(int32_t index, char* text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getName(index, text);
}

bool PreciseTunerEffect::canParameterBeAutomated(int32_t index)
{
    return findParameter(index) != nullptr;
}

bool PreciseTunerEffect::string2parameter(int32_t index, char* text)
{
    Parameter* parameter = findParameter(index);
    return parameter != nullptr && parameter->string2parameter(index, text) != 0;
}

InstrumentChoice PreciseTunerEffect::instrumentChoice() const
{
    return instrument.choice();
}

float PreciseTunerEffect::referencePitchHz() const
{
    return reference.referenceHz();
}

void PreciseTunerEffect::chooseInstrument(const InstrumentChoice& choice)
{
    const InstrumentChoice wanted = clampedChoice(choice);
    const InstrumentChoice current = instrument.choice();
    // One edit per differing field: a choice that differs only in its capo sends a single edit, at
    // index kTuningIndex + kCapo = 2.
    for (int32_t field = 0; field < InstrumentParameters::kFieldCount; ++field) {
        const int32_t step = InstrumentParameters::stepOf(wanted, field);
        if (step != InstrumentParameters::stepOf(current, field))
            automate(kTuningIndex + field, InstrumentParameters::valueOfStep(field, step));
    }
}

void PreciseTunerEffect::chooseReferencePitch(float referenceHz)
{
    // NaN is unequal to every number, so it has to stop before the comparison that decides on an
    // edit.
    if (std::isnan(referenceHz))
        return;
    const float taken = clampReferencePitch(referenceHz);
    if (taken != reference.referenceHz())
        automate(kReferenceIndex, ReferenceParameter::valueOf(taken));
}

void PreciseTunerEffect::automate(int32_t index, float value)
{
    beginEdit(index);
    setParameterAutomated(index, value);
    endEdit(index);
}

}  // namespace tuner
