/*
 * Turns a user's choice into a definition, a definition into targets for one reference pitch, and
 * a measured frequency into a note or string. fromChoice gathers the tuning and temperament; build
 * computes the scale and, when there is a tuning, the string targets, handing on the message of
 * whichever step refuses. Whether targets_ holds a value then decides if name searches strings or
 * notes.
 */
#include "tuner/analysis/display/Instrument.hpp"

#include <utility>

#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
InstrumentDefinition InstrumentDefinition::fromChoice(const InstrumentChoice& choice)
{
    // Clamping comes first because the lookups below count on indexes in range: a tuningIndex of
    // -3 becomes 0, which is chromatic.
    const InstrumentChoice c = clampedChoice(choice);
    InstrumentDefinition definition;
    if (c.tuningIndex != kChromaticTuningIndex) {
        // Every index in range names a built-in tuning and every capo in
        // range is accepted, so neither step can refuse.
        ValueOrMessage<Tuning> tuning = Tuning::builtIn(tuningChoiceName(c.tuningIndex));
        if (tuning)
            tuning = tuning.value->withCapo(c.capoFrets);
        if (tuning)
            definition.tuning = std::move(*tuning.value);
    }
    ValueOrMessage<Temperament> temperament =
        Temperament::builtIn(temperamentChoiceName(c.temperamentIndex));
    if (temperament)
        temperament = temperament.value->onKey(c.keyPitchClass);
    if (temperament)
        definition.temperament = std::move(*temperament.value);
    return definition;
}

ValueOrMessage<Instrument> Instrument::build(const InstrumentDefinition& definition,
                                             float referenceHz)
{
    // The scale is built even when a tuning is set, since scale() returns it in both cases.
    ValueOrMessage<TemperedScale> scale = TemperedScale::build(definition.temperament, referenceHz);
    if (!scale)
        return refusedValue<Instrument>(scale.message);
    std::optional<TuningTargets> targets;
    if (definition.tuning) {
        ValueOrMessage<TuningTargets> built =
            TuningTargets::build(*definition.tuning, definition.temperament, referenceHz);
        if (!built)
            return refusedValue<Instrument>(built.message);
        targets = std::move(built.value);
    }
    return acceptedValue(Instrument(std::move(*scale.value), std::move(targets)));
}

// The name is read from the member targets_, because the parameter has been moved from by then.
// This relies on targets_ being declared before tuningName_.
Instrument::Instrument(TemperedScale scale, std::optional<TuningTargets> targets)
    : scale_(std::move(scale)),
      targets_(std::move(targets)),
      tuningName_(targets_ ? targets_->tuning().name() : std::string(tuningChoiceName(0)))
{}

bool Instrument::name(double frequencyHz, InstrumentReading& reading) const noexcept
{
    if (targets_) {
        const std::optional<NearestString> string = targets_->nearestString(frequencyHz);
        if (!string)
            return false;
        const int count = int(targets_->targets().size());
        reading.noteNumber = string->noteNumber;
        reading.targetHz = string->targetHz;
        reading.deviationCents = float(string->deviationCents);
        reading.stringIndex = int(string->stringIndex);
        // Counts from the far end: with six strings, index 0 is string 6 and index 5 is string 1.
        reading.stringNumber = count - int(string->stringIndex);
        reading.stringCount = count;
    } else {
        const std::optional<NearestNote> note = scale_.nearestNote(frequencyHz);
        if (!note)
            return false;
        reading.noteNumber = note->noteNumber;
        reading.targetHz = note->targetHz;
        reading.deviationCents = float(note->deviationCents);
        reading.stringIndex = -1;
        reading.stringNumber = 0;
        reading.stringCount = 0;
    }
    // stringIndex is usable here only because the branch above set it; chromatic readings hold -1
    // and so take sharps without indexing.
    const Accidentals spelling =
        targets_ ? targets_->tuning().strings()[std::size_t(reading.stringIndex)].spelling
                 : Accidentals::Sharps;
    writePitchNotation(reading.noteNumber, reading.noteText, sizeof reading.noteText, spelling);
    return true;
}

}  // namespace tuner
