#include "tuner/lv2/TunerLv2InstrumentSettings.hpp"

#include <new>
#include <string_view>

#include "tuner/analysis/display/Tuning.hpp"

namespace tuner {
namespace {

// Building the tuning allocates; out of memory (in a host's port event) it
// counts as chromatic rather than throwing into the host.
int stringCountOf(int tuningIndex)
{
    if (tuningIndex == kChromaticTuningIndex)
        return 0;
    try {
        const ValueOrMessage<Tuning> tuning = Tuning::builtIn(tuningChoiceName(tuningIndex));
        return tuning ? int(tuning.value->strings().size()) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

TunerLv2InstrumentSettings::TunerLv2InstrumentSettings(LV2UI_Write_Function write,
                                                       LV2UI_Controller controller)
    : write(write), controller(controller)
{}

bool TunerLv2InstrumentSettings::portEvent(uint32_t port, float value)
{
    switch (port) {
    case lv2port::kReference:
        referenceHz = clampReferencePitch(value);
        return true;
    case lv2port::kTuning:
        setTuningPort(value);
        return true;
    case lv2port::kCapo:
        ports.capo = value;
        return true;
    case lv2port::kTemperament:
        ports.temperament = value;
        return true;
    case lv2port::kKey:
        ports.key = value;
        return true;
    case lv2port::kDisplay:
        ports.display = value;
        return true;
    default:
        return false;
    }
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
    };
    for (const auto& field : fields) {
        if (field.chosen != field.now)
            writePort(field.port, field.chosen);
    }
}

void TunerLv2InstrumentSettings::chooseReferencePitch(float chosenHz)
{
    if (write == nullptr || std::isnan(chosenHz))
        return;
    const float clamped = clampReferencePitch(chosenHz);
    if (clamped != referenceHz)
        writePort(lv2port::kReference, clamped);
}

// The host's write, and the value kept as if the host had sent it back.
void TunerLv2InstrumentSettings::writePort(uint32_t port, float value)
{
    write(controller, port, sizeof value, 0, &value);
    portEvent(port, value);
}

void TunerLv2InstrumentSettings::setTuningPort(float value)
{
    ports.tuning = value;
    tuningStringCount = stringCountOf(instrumentChoice().tuningIndex);
}

}  // namespace tuner
