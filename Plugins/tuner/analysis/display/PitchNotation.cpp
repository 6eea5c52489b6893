/*
 * Converts between note numbers and their written names, in both directions. Parsing is layered:
 * one helper reads the letter and accidental, parsePitchNotationPrefix adds the octave, and the
 * two whole-text parsers call these and then refuse leftover characters. Formatting splits the
 * number into a pitch class, which picks a name from a table, and an octave. The accidental is
 * kept as a plain semitone step until the end, so it can carry a note into the next octave.
 * Refusals come back as messages that quote the text.
 */
#include "tuner/analysis/display/PitchNotation.hpp"

#include <cstdio>

#include "tuner/analysis/display/Cents.hpp"

namespace tuner {
namespace {

// Pitch classes of the natural notes A to G.
constexpr int kLetterPitchClasses[7] = {9, 11, 0, 2, 4, 5, 7};
const char* const kSharpNames[kSemitonesPerOctave] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};
const char* const kFlatNames[kSemitonesPerOctave] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                     "Gb", "G",  "Ab", "A",  "Bb", "B"};

// The remainder in C++ takes the sign of the dividend, so -1 % 12 is -1. Adding 12 and reducing
// again gives 11, which keeps the result usable as an index into the name tables.
int wrapPitchClass(int semitones)
{
    return ((semitones % kSemitonesPerOctave) + kSemitonesPerOctave) % kSemitonesPerOctave;
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// The letter and its accidental at the start of text: the pitch class and
// the characters taken, or no value when text does not start with a letter.
ValueOrMessage<NotatedNote> parseLetterAndAccidental(std::string_view text)
{
    // Only capitals count as letters, so a lower-case b can only be a flat sign.
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        return refusedValue<NotatedNote>("Note " + quoted(text) +
                                         " does not start with a letter from A to G");
    int pitchClass = kLetterPitchClasses[text[0] - 'A'];
    std::size_t length = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        // The sum is left unwrapped: Cb gives -1 and B# gives 12. Wrapping here would lose the
        // octave crossing that parsePitchNotationPrefix relies on.
        pitchClass += text[1] == '#' ? 1 : -1;
        length = 2;
    }
    return acceptedValue(NotatedNote{pitchClass, length});
}

}  // namespace

int pitchClassOfNoteNumber(int noteNumber)
{
    return wrapPitchClass(noteNumber);
}

// For negative numbers, adding 11 before the division rounds the magnitude up: -12 gives -(23 /
// 12) = -1 and octave -2, while -13 gives -(24 / 12) = -2 and octave -3.
int octaveOfNoteNumber(int noteNumber)
{
    // Floor division: note 0 is C-1, note -1 is B-2.
    const int fromCMinus1 = noteNumber >= 0
                                ? noteNumber / kSemitonesPerOctave
                                : -((-noteNumber + kSemitonesPerOctave - 1) / kSemitonesPerOctave);
    return fromCMinus1 - 1;
}

ValueOrMessage<int> parsePitchClass(std::string_view text)
{
    ValueOrMessage<NotatedNote> letter = parseLetterAndAccidental(text);
    if (!letter)
        return refusedValue<int>(letter.message);
    if (letter.value->length != text.size())
        return refusedValue<int>("Note " + quoted(text) +
                                 " is not a letter from A to G with an optional # or b");
    // Without an octave there is nothing to carry into, so Cb's -1 becomes 11 and B#'s 12 becomes
    // 0.
    return acceptedValue(wrapPitchClass(letter.value->noteNumber));
}

ValueOrMessage<NotatedNote> parsePitchNotationPrefix(std::string_view text)
{
    ValueOrMessage<NotatedNote> letter = parseLetterAndAccidental(text);
    if (!letter)
        return letter;
    std::size_t at = letter.value->length;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    const std::size_t digitsStart = at;
    int octave = 0;
    // Stopping after three digits keeps octave at 999 or less, so long input cannot overflow the
    // int.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsStart < 3) {
        octave = octave * 10 + (text[at] - '0');
        ++at;
    }
    if (at == digitsStart)
        return refusedValue<NotatedNote>("Note " + quoted(text) + " has no octave number");
    if (negative)
        octave = -octave;
    // A fourth digit is refused whatever the value, so C0004 fails although 4 is in range.
    const bool moreDigits = at < text.size() && text[at] >= '0' && text[at] <= '9';
    if (moreDigits || octave < kLowestNotatedOctave || octave > kHighestNotatedOctave)
        return refusedValue<NotatedNote>("Note " + quoted(text) + " has an octave outside " +
                                         std::to_string(kLowestNotatedOctave) + " to " +
                                         std::to_string(kHighestNotatedOctave));
    // Cb4 is B3 and B#3 is C4: the accidental may cross the octave's C.
    const int noteNumber = (octave + 1) * kSemitonesPerOctave + letter.value->noteNumber;
    // Cb4 comes to 5 * 12 - 1 = 59 and B#3 to 4 * 12 + 12 = 60. The length covers letter,
    // accidental, minus sign and digits.
    return acceptedValue(NotatedNote{noteNumber, at});
}

ValueOrMessage<int> parsePitchNotation(std::string_view text)
{
    ValueOrMessage<NotatedNote> note = parsePitchNotationPrefix(text);
    if (!note)
        return refusedValue<int>(note.message);
    if (note.value->length != text.size())
        return refusedValue<int>("Note " + quoted(text) + " has " +
                                 quoted(text.substr(note.value->length)) + " after its octave");
    return acceptedValue(note.value->noteNumber);
}

const char* pitchClassText(int pitchClass, Accidentals accidentals) noexcept
{
    // Wrapping lets callers pass a whole note number, as formatPitchNotation and
    // writePitchNotation do.
    const int wrapped = wrapPitchClass(pitchClass);
    return accidentals == Accidentals::Sharps ? kSharpNames[wrapped] : kFlatNames[wrapped];
}

std::string formatPitchClass(int pitchClass, Accidentals accidentals)
{
    return pitchClassText(pitchClass, accidentals);
}

std::string formatPitchNotation(int noteNumber, Accidentals accidentals)
{
    return formatPitchClass(noteNumber, accidentals) +
           std::to_string(octaveOfNoteNumber(noteNumber));
}

void writePitchNotation(int noteNumber, char* text, std::size_t textSize,
                        Accidentals accidentals) noexcept
{
    // With no room there is not even space for the terminator, so text is left untouched.
    // Otherwise snprintf cuts a long name short and still terminates it.
    if (textSize == 0)
        return;
    std::snprintf(text, textSize, "%s%d", pitchClassText(noteNumber, accidentals),
                  octaveOfNoteNumber(noteNumber));
}

}  // namespace tuner
