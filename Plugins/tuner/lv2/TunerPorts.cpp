#include "tuner/lv2/TunerPorts.hpp"

#include <cmath>
#include <cstring>

#include "tuner/analysis/LevelMeter.hpp"

namespace tuner::lv2port {
namespace {

struct StatusWords {
    DisplayStatus status;
    const char* firstWord;
    const char* secondWord;
};

// The tuner's status pairs, as runPitchReadout writes them.
constexpr StatusWords kStatusWords[] = {
    {DisplayStatus::NotActive, "Not", "Active"},
    {DisplayStatus::NoSignal, "No", "Signal"},
    {DisplayStatus::NoPeaks, "No", "Peaks"},
    {DisplayStatus::NotDetected, "Not", "Detected"},
};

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

DisplayStatus statusOf(const ReadoutResult& result)
{
    if (result.kind == ReadoutKind::Reading)
        return DisplayStatus::Reading;
    for (const StatusWords& words : kStatusWords) {
        if (std::strcmp(result.firstLine, words.firstWord) == 0 &&
            std::strcmp(result.secondLine, words.secondWord) == 0)
            return words.status;
    }
    return DisplayStatus::NotDetected;
}

void storeReadout(const ReadoutResult& result, float shownFrequencyHz, float peak,
                  ReadoutPorts& ports)
{
    ports.level = result.meterValue;
    ports.levelDbfs = levelInDbfs(peak);
    if (result.kind == ReadoutKind::Nothing)
        return;
    const DisplayStatus status = statusOf(result);
    ports.status = float(status);
    if (status != DisplayStatus::Reading) {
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
    ports.deviation = note.deviation;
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
    if (code == long(DisplayStatus::Reading)) {
        setReading(result, frequency, clampReferencePitch(referenceHz));
        return result;
    }
    const StatusWords* words = &kStatusWords[0];
    for (const StatusWords& candidate : kStatusWords) {
        if (long(candidate.status) == code)
            words = &candidate;
    }
    setStatus(result, words->firstWord, words->secondWord);
    return result;
}

}  // namespace tuner::lv2port
