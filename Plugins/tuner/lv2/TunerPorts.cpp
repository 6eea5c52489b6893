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

ReadoutResult readoutFromPorts(float status, float frequency, float level, float referenceHz)
{
    ReadoutResult result;
    result.meterValue = std::isfinite(level) ? std::fmin(std::fmax(level, 0.0f), 1.0f) : 0.0f;
    const long code = std::isfinite(status) ? std::lround(status) : -1;
    if (code == long(ReadoutStatus::Reading)) {
        setReading(result, frequency, clampReferencePitch(referenceHz));
        return result;
    }
    const bool known = code >= 0 && code < kReadoutStatusCount;
    setStatus(result, known ? ReadoutStatus(code) : ReadoutStatus::NotActive);
    return result;
}

}  // namespace tuner::lv2port
