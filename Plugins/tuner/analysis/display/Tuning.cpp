/*
 * Turns tuning text into strings, with one parser for built-in and custom tunings. A built-in name
 * is looked up in a table, and its text goes through fromText like a player's own. There the text
 * is split into words, each word gives a note and an optional offset, and the first refusal ends
 * the parse with its message passed up unchanged. The capo is kept apart from the written notes
 * and added only when a target is asked for.
 */
#include "tuner/analysis/display/Tuning.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
namespace {

struct BuiltInTuning {
    std::string_view name;
    std::string_view strings;
};

// The rows' order is the order of builtInTuningNames. A row added here needs kBuiltInTuningCount
// raised too: too many rows do not compile, while too few leave an empty name at the end of the
// list.
constexpr BuiltInTuning kBuiltInTunings[kBuiltInTuningCount] = {
    {"guitar-standard", "E2 A2 D3 G3 B3 E4"},
    {"guitar-drop-d", "D2 A2 D3 G3 B3 E4"},
    {"guitar-half-step-down", "Eb2 Ab2 Db3 Gb3 Bb3 Eb4"},
    {"guitar-full-step-down", "D2 G2 C3 F3 A3 D4"},
    {"guitar-drop-c", "C2 G2 C3 F3 A3 D4"},
    {"guitar-open-g", "D2 G2 D3 G3 B3 D4"},
    {"guitar-open-d", "D2 A2 D3 F#3 A3 D4"},
    {"guitar-open-e", "E2 B2 E3 G#3 B3 E4"},
    {"guitar-dadgad", "D2 A2 D3 G3 A3 D4"},
    {"guitar-7-string", "B1 E2 A2 D3 G3 B3 E4"},
    {"bass-4", "E1 A1 D2 G2"},
    {"bass-5", "B0 E1 A1 D2 G2"},
    {"bass-6", "B0 E1 A1 D2 G2 C3"},
    {"bass-drop-d", "D1 A1 D2 G2"},
    {"ukulele", "G4 C4 E4 A4"},
    {"ukulele-low-g", "G3 C4 E4 A4"},
    {"ukulele-baritone", "D3 G3 B3 E4"},
    {"mandolin", "G3 D4 A4 E5"},
    {"violin", "G3 D4 A4 E5"},
    {"viola", "C3 G3 D4 A4"},
    {"cello", "C2 G2 D3 A3"},
    {"double-bass", "E1 A1 D2 G2"},
    {"banjo-open-g", "G4 D3 G3 B3 D4"},
};

std::array<std::string_view, kBuiltInTuningCount> namesOfBuiltInTunings()
{
    std::array<std::string_view, kBuiltInTuningCount> names{};
    for (std::size_t i = 0; i < kBuiltInTuningCount; ++i)
        names[i] = kBuiltInTunings[i].name;
    return names;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The words are views into text, so they must not outlive it. Runs of spaces count as one, and
// spaces at either end yield no empty word: "  E2  A2 " gives two words.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

// "+3.5" or "-2": a signed number of cents, the whole text. std::from_chars
// reads '.' whatever the locale the host has set.
ValueOrMessage<double> parseSignedCents(std::string_view text, std::string_view word)
{
    const std::string inWord = " in \"" + std::string(word) + "\"";
    // Reads text[0] unchecked, so text must not be empty; parseStringWord returns before calling
    // when nothing follows the note.
    if (text[0] != '+' && text[0] != '-')
        return refusedValue<double>("Expected a signed offset in cents after the note" + inWord);
    // The sign is taken off here because std::from_chars accepts a leading '-' but refuses '+'.
    const std::string_view digits = text.substr(1);
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              magnitude, std::chars_format::fixed);
    // The test for empty digits comes before digits[0] is read. A second sign is refused by hand,
    // since from_chars would take the "-3" of "+-3". The end test refuses trailing characters,
    // including an exponent, as in "+1e1", where the fixed format stops at the 'e'. The finite
    // test refuses "inf" and "nan", which from_chars reads as numbers.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        digits[0] == '-' || digits[0] == '+' || !std::isfinite(magnitude))
        return refusedValue<double>("Offset \"" + std::string(text) +
                                    "\" is not a number of cents" + inWord);
    // Only the size is compared, so the limit holds for both signs, and exactly 100 cents is
    // accepted.
    if (magnitude > kLargestStringOffsetCents)
        return refusedValue<double>("Offset \"" + std::string(text) + "\" is beyond 100 cents" +
                                    inWord);
    return acceptedValue(text[0] == '-' ? -magnitude : magnitude);
}

ValueOrMessage<TuningString> parseStringWord(std::string_view word)
{
    ValueOrMessage<NotatedNote> note = parsePitchNotationPrefix(word);
    if (!note)
        return refusedValue<TuningString>(note.message);
    // Only a lower-case 'b' in second place means a flat; a natural such as "E2" gets Sharps,
    // which matters once a capo moves it to a note with an accidental.
    const Accidentals spelling =
        word.size() > 1 && word[1] == 'b' ? Accidentals::Flats : Accidentals::Sharps;
    // Whatever the note did not use must be the offset: "B3-2" leaves "-2", giving note 59 with -2
    // cents.
    const std::string_view rest = word.substr(note.value->length);
    if (rest.empty())
        return acceptedValue(TuningString{note.value->noteNumber, 0.0, spelling});
    ValueOrMessage<double> offset = parseSignedCents(rest, word);
    if (!offset)
        return refusedValue<TuningString>(offset.message);
    return acceptedValue(TuningString{note.value->noteNumber, *offset.value, spelling});
}

}  // namespace

const std::array<std::string_view, kBuiltInTuningCount>& Tuning::builtInTuningNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::array<std::string_view, kBuiltInTuningCount> names = namesOfBuiltInTunings();
    return names;
}

std::string_view Tuning::builtInTuningText(std::string_view name)
{
    for (const BuiltInTuning& tuning : kBuiltInTunings) {
        if (tuning.name == name)
            return tuning.strings;
    }
    return {};
}

ValueOrMessage<Tuning> Tuning::builtIn(std::string_view name)
{
    const std::string_view text = builtInTuningText(name);
    // Empty text stands for an unknown name, so each table row needs at least one string.
    if (!text.empty())
        return fromText(std::string(name), text);
    return refusedValue<Tuning>("No built-in tuning is called \"" + std::string(name) + "\"");
}

ValueOrMessage<Tuning> Tuning::fromText(std::string name, std::string_view text)
{
    const std::vector<std::string_view> words = wordsOf(text);
    if (words.empty())
        return refusedValue<Tuning>("Tuning \"" + name + "\" has no strings");
    if (words.size() > kMostTuningStrings)
        return refusedValue<Tuning>("Tuning \"" + name + "\" has " + std::to_string(words.size()) +
                                    " strings, more than " + std::to_string(kMostTuningStrings));
    std::vector<TuningString> strings;
    strings.reserve(words.size());
    for (std::string_view word : words) {
        ValueOrMessage<TuningString> string = parseStringWord(word);
        if (!string)
            return refusedValue<Tuning>(string.message);
        strings.push_back(*string.value);
    }
    return acceptedValue(Tuning(std::move(name), std::move(strings)));
}

ValueOrMessage<Tuning> Tuning::withCapo(int frets) const
{
    if (frets < 0 || frets > kHighestCapoFret)
        return refusedValue<Tuning>("Capo at fret " + std::to_string(frets) + " is outside 0 to " +
                                    std::to_string(kHighestCapoFret));
    Tuning capoed = *this;
    // Replaces the fret rather than adding to it: withCapo(2) followed by withCapo(3) gives 3, and
    // withCapo(0) takes the capo off.
    capoed.capoFrets_ = frets;
    return acceptedValue(std::move(capoed));
}

int Tuning::targetNoteNumber(std::size_t stringIndex) const
{
    // With a capo at 2, E2 (40) sounds at 42, while strings() still holds 40.
    return strings_[stringIndex].noteNumber + capoFrets_;
}

Tuning::Tuning(std::string name, std::vector<TuningString> strings)
    : name_(std::move(name)), strings_(std::move(strings))
{}

}  // namespace tuner
