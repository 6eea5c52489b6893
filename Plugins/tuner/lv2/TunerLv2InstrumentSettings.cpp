/*
 * Keeps the UI's copy of the setting ports and derives from it the target frequencies and
 * spellings of the chosen tuning's strings. Values from the host enter through portEvent; the
 * editor's choices are compared with the current state, written to the host where they differ,
 * then fed through portEvent too. Both paths therefore store a value and refresh the targets in
 * the same way.
 */
#include "tuner/lv2/TunerLv2InstrumentSettings.hpp"

#include <algorithm>
#include <new>
#include <string_view>

#include "tuner/analysis/display/Instrument.hpp"

namespace tuner {

TunerLv2InstrumentSettings::TunerLv2InstrumentSettings(LV2UI_Write_Function write,
                                                       LV2UI_Controller controller)
    : write(write), controller(controller)
{}

bool TunerLv2InstrumentSettings::portEvent(uint32_t port, float value)
{
    switch (port) {
    case lv2port::kReference:
        referenceHz = clampReferencePitch(value);
        break;
    case lv2port::kTuning:
        ports.tuning = value;
        break;
    case lv2port::kCapo:
        ports.capo = value;
        break;
    case lv2port::kTemperament:
        ports.temperament = value;
        break;
    case lv2port::kKey:
        ports.key = value;
        break;
    // Display and strum return here, leaving the string targets as they are; the cases above break
    // out to updateTargets.
    case lv2port::kDisplay:
        ports.display = value;
        return true;
    case lv2port::kStrum:
        ports.strum = value;
        return true;
    default:
        return false;
    }
    updateTargets();
    return true;
}

InstrumentChoice TunerLv2InstrumentSettings::instrumentChoice() const
{
    return lv2port::choiceOfPorts(ports);
}

float TunerLv2InstrumentSettings::referencePitchHz() const
{
    return referenceHz;
}

void TunerLv2InstrumentSettings::chooseInstrument(const InstrumentChoice& choice)
{
    if (write == nullptr)
        return;
    // Both sides go through the same conversion, so a raw port value that already stands for the
    // chosen setting is not written again.
    const lv2port::InstrumentPorts now = lv2port::portsOfChoice(instrumentChoice());
    const lv2port::InstrumentPorts chosen = lv2port::portsOfChoice(choice);
    const struct {
        uint32_t port;
        float now;
        float chosen;
    } fields[] = {
        {lv2port::kTuning, now.tuning, chosen.tuning},
        {lv2port::kCapo, now.capo, chosen.capo},
        {lv2port::kTemperament, now.temperament, chosen.temperament},
        {lv2port::kKey, now.key, chosen.key},
        {lv2port::kDisplay, now.display, chosen.display},
        {lv2port::kStrum, now.strum, chosen.strum},
    };
    // The table holds copies, so the port values writePort changes do not disturb the comparison.
    // Targets are rebuilt after each write: a new tuning and capo give first the new tuning with
    // the old capo, then both.
    for (const auto& field : fields) {
        if (field.chosen != field.now)
            writePort(field.port, field.chosen);
    }
}

void TunerLv2InstrumentSettings::chooseReferencePitch(float chosenHz)
{
    if (write == nullptr || std::isnan(chosenHz))
        return;
    // Compared after clamping: with 480 Hz held, a choice of 500 becomes 480 and writes nothing.
    const float clamped = clampReferencePitch(chosenHz);
    if (clamped != referenceHz)
        writePort(lv2port::kReference, clamped);
}

// The host's write, and the value kept as if the host had sent it back.
void TunerLv2InstrumentSettings::writePort(uint32_t port, float value)
{
    // Protocol 0 is LV2's plain control value, a single float. Callers have checked that write is
    // not null.
    write(controller, port, sizeof value, 0, &value);
    portEvent(port, value);
}

// Building the instrument allocates; out of memory (in a host's port
// event) the tuning counts as chromatic rather than throwing into the host.
void TunerLv2InstrumentSettings::updateTargets()
{
    // Cleared first, so each early return below leaves no strings. Old spellings stay in place but
    // lie beyond the count.
    tuningStringCount = 0;
    for (float& hz : targetsHz)
        hz = 0.0f;
    const InstrumentChoice choice = instrumentChoice();
    if (choice.tuningIndex == kChromaticTuningIndex)
        return;
    try {
        const ValueOrMessage<Instrument> instrument =
            Instrument::build(InstrumentDefinition::fromChoice(choice), referenceHz);
        const TuningTargets* targets = instrument ? instrument.value->targets() : nullptr;
        if (targets == nullptr)
            return;
        const auto& strings = targets->tuning().strings();
        tuningStringCount = int(std::min(strings.size(), kMostTuningStrings));
        for (int index = 0; index < tuningStringCount; ++index) {
            // The count may exceed kMostStrumStrings; strings past it get a spelling but no
            // target.
            if (index < kMostStrumStrings)
                targetsHz[index] = float(targets->targets()[std::size_t(index)].frequencyHz);
            spellings[index] = strings[std::size_t(index)].spelling;
        }
    } catch (const std::bad_alloc&) {
        tuningStringCount = 0;
    }
}

}  // namespace tuner
