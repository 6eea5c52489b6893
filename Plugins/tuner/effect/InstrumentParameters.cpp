/*
 * Keeps one instrument choice per program, packed into a single atomic word, and hands the current
 * program's choice to the core after a change. Host values and typed text are both turned into a
 * step of one field and meet in setStep, which swaps the whole word and then publishes it. Reads
 * go the other way: the word is unpacked, the field's step taken, and a value or title made from
 * it. Parameter indexes pass through valueNumberOf first, and those that give no field are ignored
 * or answered with zero or empty text.
 */
#include "tuner/effect/InstrumentParameters.hpp"

#include <cmath>
#include <string_view>

#include "tuner/analysis/display/InstrumentChoiceTitles.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/effect/StepRange.hpp"
#include "vst2/AEffect.hpp"
#include "vst2/VstStrings.hpp"

namespace tuner {
namespace {

// What tells one field from another: its name, its number of choices, and
// the words for them both ways.
struct FieldText {
    const char* name;
    int32_t steps;
    const char* (*titleOf)(int step);
    int (*parse)(std::string_view text);
};

// Indexed by field number, so the rows must stay in the order of the field constants; a row out of
// place would give one field the titles and step count of another.
const FieldText kFields[InstrumentParameters::kFieldCount] = {
    {"Tuning", kTuningChoiceCount, tuningChoiceTitle, parseTuningChoice},
    {"Capo", kCapoChoiceCount, capoChoiceTitle, parseCapoChoice},
    {"Temperament", kTemperamentChoiceCount, temperamentChoiceTitle, parseTemperamentChoice},
    {"Key", kKeyChoiceCount, keyChoiceTitle, parseKeyChoice},
    {"Display", kTunerDisplayModeCount, displayModeChoiceTitle, parseDisplayModeChoice},
    {"Strum", kStrumModeCount, strumModeChoiceTitle, parseStrumModeChoice},
};

static_assert(kLongestChoiceTitleLength < InstrumentParameters::kTextBytes,
              "every title fits a display with its terminator");

// Guards each lookup in kFields, since an index from the host may belong to no field here.
bool isField(int32_t field)
{
    return field >= 0 && field < InstrumentParameters::kFieldCount;
}

void setStepOf(InstrumentChoice& choice, int32_t field, int32_t step)
{
    switch (field) {
    case InstrumentParameters::kTuning:
        choice.tuningIndex = step;
        break;
    case InstrumentParameters::kCapo:
        choice.capoFrets = step;
        break;
    case InstrumentParameters::kTemperament:
        choice.temperamentIndex = step;
        break;
    case InstrumentParameters::kKey:
        choice.keyPitchClass = step;
        break;
    case InstrumentParameters::kDisplay:
        choice.display = TunerDisplayMode(step);
        break;
    case InstrumentParameters::kStrum:
        choice.strum = StrumMode(step);
        break;
    default:
        break;
    }
}

}  // namespace

// Each program starts from the default choice, and the core receives the current one before the
// constructor ends.
InstrumentParameters::InstrumentParameters(TunerCore& core) : core(core)
{
    for (std::atomic<uint32_t>& packed : packedChoices)
        packed.store(packInstrumentChoice(InstrumentChoice{}));
    publish();
}

int32_t InstrumentParameters::stepOf(const InstrumentChoice& choice, int32_t field)
{
    switch (field) {
    case kTuning:
        return choice.tuningIndex;
    case kCapo:
        return choice.capoFrets;
    case kTemperament:
        return choice.temperamentIndex;
    case kKey:
        return choice.keyPitchClass;
    case kDisplay:
        return int32_t(choice.display);
    case kStrum:
        return int32_t(choice.strum);
    default:
        return 0;
    }
}

float InstrumentParameters::valueOfStep(int32_t field, int32_t step)
{
    return isField(field) ? StepRange(kFields[field].steps).toValue(step) : 0.0f;
}

InstrumentChoice InstrumentParameters::choice() const
{
    return unpackInstrumentChoice(packedChoices[currentProgram].load());
}

// Changes one field without losing a change made to another at the same time. If one thread sets
// capo to 2 while another sets the key to 5, the slower exchange fails, expected takes the newer
// word, and the loop applies its own field to that, so both survive.
void InstrumentParameters::setStep(int32_t field, int32_t step)
{
    std::atomic<uint32_t>& packed = packedChoices[currentProgram];
    uint32_t expected = packed.load();
    for (;;) {
        InstrumentChoice changed = unpackInstrumentChoice(expected);
        setStepOf(changed, field, step);
        const uint32_t desired = packInstrumentChoice(changed);
        if (desired == expected)
            return;  // hosts send unchanged values all the time: nothing to rebuild
        // The weak form may also fail with the word unchanged; the loop then simply tries again.
        if (packed.compare_exchange_weak(expected, desired))
            break;
    }
    publish();
}

// Hands the choice over, then reads the word again: if another thread changed it meanwhile, the
// core may hold the older choice, so the newer one follows. It returns once the word handed over
// is still the stored one.
void InstrumentParameters::publish()
{
    const std::atomic<uint32_t>& packed = packedChoices[currentProgram];
    uint32_t handedOver = packed.load();
    for (;;) {
        core.setInstrumentChoice(unpackInstrumentChoice(handedOver));
        const uint32_t now = packed.load();
        if (now == handedOver)
            return;
        handedOver = now;
    }
}

void InstrumentParameters::selectProgram(int32_t program)
{
    if (program < 0 || program >= kProgramCount)
        return;
    // Must come before publish, which reads the word of currentProgram.
    currentProgram = program;
    publish();
}

void InstrumentParameters::loadPreset()
{
    // A plain store is enough here, as all fields are replaced and nothing of the old word is
    // kept.
    packedChoices[currentProgram].store(packInstrumentChoice(InstrumentChoice{}));
    publish();
}

void InstrumentParameters::setValue(int32_t index, float value)
{
    // NaN is turned away before the conversion, as it stands for no step; the choice stays as it
    // was.
    const int32_t field = valueNumberOf(index);
    if (!isField(field) || std::isnan(value))
        return;
    setStep(field, StepRange(kFields[field].steps).toStep(value));
}

float InstrumentParameters::getValue(int32_t index)
{
    const int32_t field = valueNumberOf(index);
    return isField(field) ? valueOfStep(field, stepOf(choice(), field)) : 0.0f;
}

void InstrumentParameters::getName(int32_t index, char* text)
{
    const int32_t field = valueNumberOf(index);
    vst2::copyString(text, isField(field) ? kFields[field].name : "", kTextBytes);
}

void InstrumentParameters::getDisplay(int32_t index, char* text)
{
    const int32_t field = valueNumberOf(index);
    const char* shown = isField(field) ? kFields[field].titleOf(stepOf(choice(), field)) : "";
    vst2::copyString(text, shown, kTextBytes);
}

void InstrumentParameters::getLabel(int32_t, char* text)
{
    vst2::copyString(text, "", vst2::kVstMaxParamStrLen);
}

// Answers 1 when the text names a choice, even the one already set, and 0 for a foreign index or
// text the field's parser answers with a negative step; the choice is then untouched.
int32_t InstrumentParameters::string2parameter(int32_t index, const char* text)
{
    const int32_t field = valueNumberOf(index);
    if (!isField(field))
        return 0;
    const int step = kFields[field].parse(text);
    if (step < 0)
        return 0;
    setStep(field, step);
    return 1;
}

}  // namespace tuner
