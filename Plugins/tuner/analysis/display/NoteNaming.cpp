#include "tuner/analysis/display/NoteNaming.hpp"

#include <cmath>
#include <cstdio>

namespace tuner {
namespace {

const char* const kNoteNames[kNotesPerOctave] = {"A ", "A#", "B ", "C ", "C#", "D ",
                                                 "D#", "E ", "F ", "F#", "G ", "G#"};

// 1 / (A in octave 0) for a reference A4. The default keeps the constant the
// tuner has always named notes with, to the last bit.
double referenceMultiplier(float referenceHz)
{
    if (referenceHz == kDefaultReferenceHz)
        return kReferenceMultiplier;
    return 16.0 / static_cast<double>(referenceHz);
}

}  // namespace

const char* noteName(int noteIndex)
{
    const int wrapped = ((noteIndex % kNotesPerOctave) + kNotesPerOctave) % kNotesPerOctave;
    return kNoteNames[wrapped];
}

bool scalePositionOf(float frequencyHz, ScalePosition& position, float referenceHz)
{
    if (!(frequencyHz > 0.0f) || !std::isfinite(frequencyHz)) {
        return false;
    }
    // Octaves above A in octave 0; between about -154 and +124 for any
    // positive finite float and reference, so the conversions below are
    // always in range.
    const double octaves =
        std::log10(static_cast<double>(frequencyHz) * referenceMultiplier(referenceHz)) /
        std::log10(2.0);
    const double octaveFloor = std::floor(octaves);
    const double semitones = (octaves - octaveFloor) * kNotesPerOctave;
    const double semitoneFloor = std::floor(semitones);
    position.octave = static_cast<int>(octaveFloor);
    position.semitone = static_cast<int>(semitoneFloor);
    position.cents = static_cast<float>((semitones - semitoneFloor) * kCentsPerSemitone);
    if (position.semitone >= kNotesPerOctave) {  // the fraction rounded up to a whole octave
        position.semitone -= kNotesPerOctave;
        ++position.octave;
    }
    return true;
}

void nearestNote(const ScalePosition& position, NoteReading& reading)
{
    int index = position.semitone;
    int octave = position.octave;
    float deviationCents = position.cents;
    if (position.cents >= kFoldPointCents) {
        deviationCents = -(kCentsPerSemitone - position.cents);
        ++index;
        if (index >= kNotesPerOctave) {
            index -= kNotesPerOctave;
            ++octave;
        }
    }
    reading.noteIndex = index;
    reading.noteName = kNoteNames[index];
    reading.octave = octave;
    reading.deviationCents = deviationCents;
}

bool nameNote(float frequencyHz, NoteReading& reading, float& needleCents, float referenceHz)
{
    ScalePosition position{};
    if (!scalePositionOf(frequencyHz, position, referenceHz)) {
        return false;
    }
    reading.frequencyHz = frequencyHz;
    nearestNote(position, reading);
    // A position of 100 is the next semitone, 0 cents above it.
    needleCents = position.cents < kCentsPerSemitone ? position.cents : 0.0f;
    return true;
}

void formatFrequencyLine(float frequencyHz, char* line, size_t lineSize)
{
    std::snprintf(line, lineSize, "F=%1.1fHz", static_cast<double>(frequencyHz));
}

void formatNoteLine(const NoteReading& reading, char* line, size_t lineSize)
{
    // The sign comes from the rule, not from the value: a deviation that
    // prints as 0 keeps it ("-0%" just below a note).
    const bool below = std::signbit(reading.deviationCents);
    std::snprintf(line, lineSize, "%s (%d) %s%1.0f%%", reading.noteName, reading.octave,
                  below ? "-" : "+", static_cast<double>(std::fabs(reading.deviationCents)));
}

}  // namespace tuner
