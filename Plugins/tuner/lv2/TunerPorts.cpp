#include "tuner/lv2/TunerPorts.hpp"

#include <cmath>

#include "tuner/analysis/display/LevelMeter.hpp"

namespace tuner::lv2port {
namespace {

// MIDI numbers count octaves from C; the display's octaves count from A,
// whose A4 (octave 4, note 0) is MIDI note 69.
constexpr int kMidiNoteOfAInOctave0 = 21;

float levelInDbfs(float peak)
{
    if (!(peak > 0.0f))
        return kLowestLevelDbfs;
    const float dbfs = 20.0f * std::log10(peak);
    return std::fmin(std::fmax(dbfs, kLowestLevelDbfs), kHighestLevelDbfs);
}

// The whole number a port value stands for when it lies in 0..count-1,
// else -1.
long wholeNumberOf(float value, long count)
{
    const long number = std::isfinite(value) ? std::lround(value) : -1;
    return number >= 0 && number < count ? number : -1;
}

// The note the note ports name, false when they name none. Octaves as
// nameNote counts them for any positive finite float lie within
// +-kFurthestOctave.
bool noteOfPorts(const ReadoutPorts& ports, NoteReading& note)
{
    constexpr float kFurthestOctave = 160.0f;
    const long index = wholeNumberOf(ports.noteName, kNotesPerOctave);
    const bool named = ports.frequency > 0.0f && std::isfinite(ports.frequency) && index >= 0 &&
                       std::fabs(ports.octave) <= kFurthestOctave &&
                       std::fabs(ports.deviation) <= kFoldPointCents;
    if (!named)
        return false;
    note.frequencyHz = ports.frequency;
    note.noteIndex = int(index);
    note.noteName = noteName(note.noteIndex);
    note.octave = int(std::lround(ports.octave));
    note.deviationCents = ports.deviation;
    return true;
}

}  // namespace

void storeReadout(const ReadoutResult& result, float shownFrequencyHz, float peak,
                  ReadoutPorts& ports)
{
    ports.level = result.meterValue;
    ports.levelDbfs = levelInDbfs(peak);
    if (result.kind == ReadoutKind::Nothing)
        return;
    ports.status = float(result.status);
    if (result.kind != ReadoutKind::Reading) {
        ports.frequency = 0.0f;
        ports.note = 0.0f;
        ports.noteName = 0.0f;
        ports.octave = 0.0f;
        ports.deviation = 0.0f;
        return;
    }
    const NoteReading& note = result.note;
    ports.frequency = shownFrequencyHz;
    ports.note = float(kMidiNoteOfAInOctave0 + kNotesPerOctave * note.octave + note.noteIndex);
    ports.noteName = float(note.noteIndex);
    ports.octave = float(note.octave);
    ports.deviation = note.deviationCents;
}

void storeLevel(float peak, ReadoutPorts& ports)
{
    ports.level = meterValueForLevel(peak);
    ports.levelDbfs = levelInDbfs(peak);
}

ReadoutResult readoutFromPorts(const ReadoutPorts& ports)
{
    ReadoutResult result;
    result.meterValue =
        std::isfinite(ports.level) ? std::fmin(std::fmax(ports.level, 0.0f), 1.0f) : 0.0f;
    const long code = wholeNumberOf(ports.status, kReadoutStatusCount);
    if (code == long(ReadoutStatus::Reading)) {
        NoteReading note{};
        if (noteOfPorts(ports, note))
            setNamedReading(result, ports.frequency, note);
        else
            setStatus(result, ReadoutStatus::NotDetected);
        return result;
    }
    setStatus(result, code >= 0 ? ReadoutStatus(code) : ReadoutStatus::NotActive);
    return result;
}

}  // namespace tuner::lv2port
