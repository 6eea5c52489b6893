/*
 * Translates readouts and instrument choices into float port values and back. storeReadout and
 * storeLevel fill a ReadoutPorts on the plug-in's side, and readoutFromPorts rebuilds a
 * ReadoutResult from one on the UI's side; the two directions must agree on ranges and on string
 * order. Writing clamps cents from a target to the limits that reading checks or clamps against.
 * Reading treats the values as arbitrary floats, so NaN, infinities and stale combinations end as
 * a status, a missing part or a limit value.
 */
#include "tuner/lv2/TunerPorts.hpp"

#include <algorithm>
#include <cmath>

#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/display/LevelMeter.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner::lv2port {
namespace {

// MIDI numbers count octaves from C; the display's octaves count from A,
// whose A4 (octave 4, note 0) is MIDI note 69.
constexpr int kMidiNoteOfAInOctave0 = 21;

float levelInDbfs(float peak)
{
    // Written as a negation so that NaN takes this path along with zero and negative peaks, for
    // which the logarithm gives no usable level.
    if (!(peak > 0.0f))
        return kLowestLevelDbfs;
    // A peak of 1 gives 0 dBFS and 0.5 about -6; a peak of 4 would give about 12 and is held at 6.
    const float dbfs = 20.0f * std::log10(peak);
    return std::fmin(std::fmax(dbfs, kLowestLevelDbfs), kHighestLevelDbfs);
}

// The whole number a port value stands for when it lies in 0..count-1,
// else -1.
long wholeNumberOf(float value, long count)
{
    // lround has no defined result for NaN or infinity, hence the test first. Rounding precedes
    // the range check: with a count of 12, 11.4 gives 11, 11.5 gives -1, and -0.4 still gives 0.
    const long number = std::isfinite(value) ? std::lround(value) : -1;
    return number >= 0 && number < count ? number : -1;
}

// The index a choice port's value stands for: rounded, taken into
// 0..count-1; 0 for a value that is not a number.
int indexOfPortValue(float value, int count) noexcept
{
    if (std::isnan(value))
        return 0;
    // Clamping before rounding keeps lround within range even for infinity. With a count of 2, 0.4
    // gives 0 and 7 gives 1.
    return int(std::lround(std::fmin(std::fmax(value, 0.0f), float(count - 1))));
}

// The instrument reading the instrument's ports name, false when they name
// none (see readoutFromPorts).
bool instrumentReadingOfPorts(const ReadoutPorts& ports, int stringCount,
                              const Accidentals* spellings, InstrumentReading& reading)
{
    // The count is an exclusive bound, so the + 1 here and in the next line lets in note 127 and
    // string stringCount itself.
    const long note = wholeNumberOf(ports.targetNote, kHighestMidiNote + 1);
    const long number = wholeNumberOf(ports.stringNumber, long(stringCount) + 1);
    // A NaN deviation fails the comparison, so it needs no test of its own. On failure reading is
    // left untouched.
    const bool named = ports.targetFrequency > 0.0f && std::isfinite(ports.targetFrequency) &&
                       note >= 0 && number >= 0 &&
                       std::fabs(ports.targetDeviation) <= kFurthestTargetCents;
    if (!named)
        return false;
    reading.noteNumber = int(note);
    reading.targetHz = ports.targetFrequency;
    reading.deviationCents = ports.targetDeviation;
    reading.stringNumber = int(number);
    reading.stringCount = number > 0 ? stringCount : 0;
    // In a tuning of six, string 1 becomes index 5 and string 6 index 0. String 0 is chromatic:
    // index -1 and a count of 0, even when the caller passed a tuning's count.
    reading.stringIndex = number > 0 ? stringCount - int(number) : -1;
    // The index test keeps a chromatic reading's -1 from being used on the spellings.
    const Accidentals spelling = spellings != nullptr && reading.stringIndex >= 0
                                     ? spellings[reading.stringIndex]
                                     : Accidentals::Sharps;
    writePitchNotation(reading.noteNumber, reading.noteText, sizeof reading.noteText, spelling);
    return true;
}

// The note the note ports name, false when they name none. Octaves as
// nameNote counts them for any positive finite float lie within
// +-kFurthestOctave.
bool noteOfPorts(const ReadoutPorts& ports, NoteReading& note)
{
    constexpr float kFurthestOctave = 160.0f;
    const long index = wholeNumberOf(ports.noteName, kNotesPerOctave);
    // The frequency has no upper limit here, so infinity must be excluded explicitly; octave and
    // deviation are bounded, and infinity or NaN fails those comparisons. Ports still at their
    // defaults are refused by the frequency of 0.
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

// Zeros but for a reading with the instrument's reading.
void storeInstrumentReading(const ReadoutResult& result, ReadoutPorts& ports)
{
    const bool named = result.kind == ReadoutKind::Reading && result.hasInstrumentReading;
    const InstrumentReading& reading = result.instrument;
    // Held within the limit because instrumentReadingOfPorts refuses a larger deviation, and the
    // whole target with it.
    const float deviation =
        std::fmin(std::fmax(reading.deviationCents, -kFurthestTargetCents), kFurthestTargetCents);
    ports.stringNumber = named ? float(reading.stringNumber) : 0.0f;
    ports.targetNote = named ? float(reading.noteNumber) : 0.0f;
    ports.targetFrequency = named ? float(reading.targetHz) : 0.0f;
    ports.targetDeviation = named ? deviation : 0.0f;
}

// The strings' ports of a strum reading: all 0 without one. The reading
// lists strings in the tuning's order, the ports count them back from the
// last one.
void storeStrumReading(const ReadoutResult& result, ReadoutPorts& ports)
{
    const bool read = result.hasStrumReading && result.strum.active;
    // Limiting the count keeps count - number inside the strings array.
    const int count = read ? std::min(std::max(result.strum.stringCount, 0), kMostStrumStrings) : 0;
    for (int number = 1; number <= kMostStrumStrings; ++number) {
        const std::size_t port = std::size_t(number - 1);
        // With six strings, port 1 takes strings[5] and port 6 takes strings[0]; port 7 has no
        // string and gets zeros.
        const StringReading* string =
            number <= count ? &result.strum.strings[std::size_t(count - number)] : nullptr;
        const bool sounding = string != nullptr && string->sounding;
        ports.stringSounding[port] = sounding ? 1.0f : 0.0f;
        ports.stringDeviation[port] =
            sounding ? std::fmin(std::fmax(string->deviationCents, -kFurthestStringCents),
                                 kFurthestStringCents)
                     : 0.0f;
    }
}

// The strum reading the strings' ports give for a tuning of stringCount
// strings (see readoutFromPorts).
StrumReading strumReadingOfPorts(const ReadoutPorts& ports, int stringCount, const float* targetsHz)
{
    // stringCount must be 1 to kMostStrumStrings, which readoutFromPorts checks before calling;
    // the loop indexes the arrays without a test.
    StrumReading reading;
    reading.active = true;
    reading.stringCount = stringCount;
    for (int index = 0; index < stringCount; ++index) {
        // The inverse of the order in storeStrumReading: of six strings, index 0 reads array place
        // 5, which is string 6.
        const std::size_t port = std::size_t(stringCount - 1 - index);
        const float deviation = ports.stringDeviation[port];
        StringReading& string = reading.strings[std::size_t(index)];
        // NaN has to be caught here: fmax below would return its other operand and show the string
        // as 100 cents flat.
        string.sounding = ports.stringSounding[port] > 0.5f && !std::isnan(deviation);
        if (!string.sounding)
            continue;
        string.deviationCents =
            std::fmin(std::fmax(deviation, -kFurthestStringCents), kFurthestStringCents);
        // Without a target the string still sounds and keeps its deviation, but its frequency is
        // 0.
        const float targetHz = targetsHz != nullptr ? targetsHz[index] : 0.0f;
        string.frequencyHz =
            targetHz > 0.0f ? float(targetHz * ratioOfCents(string.deviationCents)) : 0.0f;
    }
    return reading;
}

}  // namespace

InstrumentChoice choiceOfPorts(const InstrumentPorts& ports) noexcept
{
    // Each count is one more than the highest index, so the results are in range for the fields
    // and for the two enum casts.
    InstrumentChoice choice;
    choice.tuningIndex = indexOfPortValue(ports.tuning, kTuningChoiceCount);
    choice.capoFrets = indexOfPortValue(ports.capo, kCapoChoiceCount);
    choice.temperamentIndex = indexOfPortValue(ports.temperament, kTemperamentChoiceCount);
    choice.keyPitchClass = indexOfPortValue(ports.key, kKeyChoiceCount);
    choice.display = TunerDisplayMode(indexOfPortValue(ports.display, kTunerDisplayModeCount));
    choice.strum = StrumMode(indexOfPortValue(ports.strum, kStrumModeCount));
    return choice;
}

InstrumentPorts portsOfChoice(const InstrumentChoice& choice)
{
    // Clamped first, so a field out of range is never sent as a port value.
    const InstrumentChoice c = clampedChoice(choice);
    return {float(c.tuningIndex),   float(c.capoFrets), float(c.temperamentIndex),
            float(c.keyPitchClass), float(c.display),   float(c.strum)};
}

void storeReadout(const ReadoutResult& result, float shownFrequencyHz, float peak,
                  ReadoutPorts& ports)
{
    // Level and strum are stored before the early return, so they keep moving through readouts
    // that leave the status and note as they were.
    ports.level = result.meterValue;
    ports.levelDbfs = levelInDbfs(peak);
    storeStrumReading(result, ports);
    if (result.kind == ReadoutKind::Nothing)
        return;
    ports.status = float(result.status);
    // Called ahead of the kind test because it also clears the target ports when there is a status
    // but no reading.
    storeInstrumentReading(result, ports);
    if (result.kind != ReadoutKind::Reading) {
        ports.frequency = 0.0f;
        ports.note = 0.0f;
        ports.noteName = 0.0f;
        ports.octave = 0.0f;
        ports.deviation = 0.0f;
        return;
    }
    const NoteReading& note = result.note;
    // The frequency comes from the argument, not from note.frequencyHz, so the port carries the
    // one on display.
    ports.frequency = shownFrequencyHz;
    // A4 gives 21 + 12 * 4 + 0 = 69; the C below it, octave 3 and index 3, gives 21 + 36 + 3 = 60.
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

ReadoutResult readoutFromPorts(const ReadoutPorts& ports, int stringCount, bool strumIsOn,
                               const float* targetsHz, const Accidentals* spellings)
{
    ReadoutResult result;
    // Handled before the status is looked at, so each return below carries the strum reading. A
    // count out of range gives none.
    if (strumIsOn && stringCount >= 1 && stringCount <= kMostStrumStrings) {
        result.hasStrumReading = true;
        result.strum = strumReadingOfPorts(ports, stringCount, targetsHz);
    }
    result.meterValue =
        std::isfinite(ports.level) ? std::fmin(std::fmax(ports.level, 0.0f), 1.0f) : 0.0f;
    // Rounded like the other whole numbers, so 3.7 reads as 4, Reading.
    const long code = wholeNumberOf(ports.status, kReadoutStatusCount);
    if (code == long(ReadoutStatus::Reading)) {
        NoteReading note{};
        // The target's ports are looked at only once the note is named. A refused target leaves
        // the note's reading in place, without an instrument reading.
        if (noteOfPorts(ports, note)) {
            setNamedReading(result, ports.frequency, note);
            result.hasInstrumentReading =
                instrumentReadingOfPorts(ports, stringCount, spellings, result.instrument);
        } else {
            setStatus(result, ReadoutStatus::NotDetected);
        }
        return result;
    }
    setStatus(result, code >= 0 ? ReadoutStatus(code) : ReadoutStatus::NotActive);
    return result;
}

}  // namespace tuner::lv2port
