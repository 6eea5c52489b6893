// Scientific pitch notation: a letter A to G, an optional sharp '#' or flat
// 'b', and an octave counted from C (C4 is middle C, the A above it is A4).
// Notes are numbered as MIDI numbers them, a semitone apart, A4 = 69 and
// C4 = 60; octaves below 0 continue the count (C-1 = 0, B-2 = -1).
//
// Control thread: parsing and formatting allocate (the message, the text);
// writePitchNotation does not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

inline constexpr int kNoteNumberOfA4 = 69;
inline constexpr int kPitchClassOfA = 9;  // pitch classes count semitones from C
// Octaves parsePitchNotation accepts, far beyond any instrument.
inline constexpr int kLowestNotatedOctave = -10;
inline constexpr int kHighestNotatedOctave = 20;

enum class Accidentals { Sharps, Flats };

// A note at the start of a word: its number and how many characters it took.
struct NotatedNote {
    int noteNumber;
    std::size_t length;
};

// The pitch class (0 = C .. 11 = B) and octave of a note number.
int pitchClassOfNoteNumber(int noteNumber);
int octaveOfNoteNumber(int noteNumber);

// "C", "F#", "Bb": a pitch class without an octave, the whole text.
ValueOrMessage<int> parsePitchClass(std::string_view text);

// "E2", "Eb2", "F#3", "B-1": a note number, the whole text.
ValueOrMessage<int> parsePitchNotation(std::string_view text);

// The note at the start of text, stopping after the octave's digits (so
// "B3-2" gives B3 and a length of 2); what follows is the caller's.
ValueOrMessage<NotatedNote> parsePitchNotationPrefix(std::string_view text);

// "E2", "F#3" or "Gb3", "B-1".
std::string formatPitchNotation(int noteNumber, Accidentals accidentals = Accidentals::Sharps);
std::string formatPitchClass(int pitchClass, Accidentals accidentals = Accidentals::Sharps);
// formatPitchClass's text as a constant ("C#", "Bb"), without allocating:
// for any thread.
const char* pitchClassText(int pitchClass, Accidentals accidentals = Accidentals::Sharps) noexcept;
// formatPitchNotation's text into text, always terminated, without
// allocating: for readout threads.
void writePitchNotation(int noteNumber, char* text, std::size_t textSize,
                        Accidentals accidentals = Accidentals::Sharps) noexcept;

}  // namespace tuner
