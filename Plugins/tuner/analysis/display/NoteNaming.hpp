// Naming a frequency: the nearest note of the twelve-tone scale tuned to
// A = 27.5 Hz x 2^k (A4 = 440 Hz; another reference pitch moves the whole
// scale, A = reference / 16 x 2^k), its octave (counted from A: the number goes up at every
// A, so A 440 Hz is octave 4 and the C just below it is octave 3), and the
// deviation in cents (hundredths of a semitone), from -50 to below +50.
//
// Below 27.5 Hz the same scale continues downwards: octave numbers go below
// 0 (25.96 Hz is G# in octave -1), so every positive finite frequency has
// one well-defined name and the needle value stays within 0 <= c < 100.
#pragma once

#include <cstddef>

#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/display/ReferencePitch.hpp"

namespace tuner {

struct NoteReading {
    float frequencyHz;
    int noteIndex;         // 0..11, 0 = A
    const char* noteName;  // two characters, e.g. "A ", "A#"
    int octave;
    float deviationCents;  // signed, as the note line shows it
};

constexpr int kNotesPerOctave = kSemitonesPerOctave;
constexpr double kReferenceMultiplier = 0.03636363636363636;  // 1 / 27.5 Hz (A, octave 0)
// From this many cents above a note on, the next note is the nearer.
constexpr float kFoldPointCents = kCentsPerSemitone / 2.0f;

// Where a frequency lies on the scale: the octave, the semitone above that
// octave's A (0..11), and the cents above that semitone (0 <= c <= 100;
// 100 only where rounding to float reaches the next semitone).
struct ScalePosition {
    int octave;
    int semitone;
    float cents;
};

// Names of the semitones from A: "A ", "A#", "B ", ... "G#".
const char* noteName(int noteIndex);  // index taken modulo 12

// The position of frequencyHz on the scale of referenceHz (A4; any value
// isReferencePitch accepts); false for a frequency that is not a positive
// finite number.
bool scalePositionOf(float frequencyHz, ScalePosition& position,
                     float referenceHz = kDefaultReferenceHz);

// The nearest note to a position: from 50 cents on, the next semitone
// (wrapping into the next octave after G#) with the deviation counted down
// from it as a negative number; below 50, the semitone itself. Fills
// noteIndex, noteName, octave and deviation.
void nearestNote(const ScalePosition& position, NoteReading& reading);

// Names frequencyHz. False, leaving the outputs alone, when the frequency
// is not a positive finite number. needleCents receives the unfolded
// position above the semitone at or below the frequency, 0 <= c < 100.
// referenceHz as for scalePositionOf.
bool nameNote(float frequencyHz, NoteReading& reading, float& needleCents,
              float referenceHz = kDefaultReferenceHz);

// "F=%1.1fHz" and "%s (%d) %s%1.0f%%" (name, octave, sign, |deviation|).
void formatFrequencyLine(float frequencyHz, char* line, size_t lineSize);
void formatNoteLine(const NoteReading& reading, char* line, size_t lineSize);

}  // namespace tuner
