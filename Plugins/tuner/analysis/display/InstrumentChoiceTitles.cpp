/*
 * Maps each part of a choice to a fixed title and reads typed text back to its number. Titles come
 * from tables indexed by the choice, or from the shared mode and pitch-class names, after a range
 * check. The tuning and temperament parsers search titles and command-line names together through
 * indexMatching, while capo and key add forms of their own. Text comparison goes through
 * sameWords, except for the capo digit and the key letters.
 */
#include "tuner/analysis/display/InstrumentChoiceTitles.hpp"

#include <array>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
namespace {

// By tuning index: chromatic, then Tuning::builtInTuningNames' order.
constexpr std::array<const char*, kTuningChoiceCount> kTuningTitles = {
    "Chromatic",
    "Guitar standard",
    "Guitar drop D",
    "Guitar half step down",
    "Guitar full step down",
    "Guitar drop C",
    "Guitar open G",
    "Guitar open D",
    "Guitar open E",
    "Guitar DADGAD",
    "Guitar 7-string",
    "Bass 4-string",
    "Bass 5-string",
    "Bass 6-string",
    "Bass drop D",
    "Ukulele",
    "Ukulele low G",
    "Ukulele baritone",
    "Mandolin",
    "Violin",
    "Viola",
    "Cello",
    "Double bass",
    "Banjo open G",
};

// The position is the fret count. In these arrays surplus titles fail to compile, but too few
// would leave null pointers at the end, so a new choice needs its title here.
constexpr std::array<const char*, kCapoChoiceCount> kCapoTitles = {
    "None", "1 fret", "2 frets", "3 frets", "4 frets", "5 frets", "6 frets", "7 frets",
};

// By temperament index: Temperament::builtInTemperamentNames' order.
constexpr std::array<const char*, kTemperamentChoiceCount> kTemperamentTitles = {
    "Equal",          "Just intonation", "Pythagorean", "Meantone", "Werckmeister III",
    "Kirnberger III", "Vallotti",        "Young",
};

template <std::size_t count>
const char* titleAt(const std::array<const char*, count>& titles, int index)
{
    return index >= 0 && index < int(count) ? titles[std::size_t(index)] : "";
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lower case, with a hyphen and an underscore read as a space.
char folded(char c)
{
    if (c == '-' || c == '_')
        return ' ';
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

// Only typed is trimmed, so known must carry no outer spaces. Folding is character for character,
// which is why unequal lengths settle it early: "guitar_drop_d" matches "Guitar drop D", but a
// doubled inner space does not.
bool sameWords(std::string_view typed, std::string_view known)
{
    typed = trimmed(typed);
    if (typed.size() != known.size())
        return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (folded(typed[i]) != folded(known[i]))
            return false;
    return true;
}

// text without a last word that matches word ("3 frets" without "frets"
// is "3"), trimmed; trimmed text where it does not end so.
std::string_view withoutLastWord(std::string_view text, std::string_view word)
{
    text = trimmed(text);
    // The strict size test leaves text that is nothing but the word unchanged. No space is needed
    // before the word, so "3frets" also gives "3".
    if (text.size() > word.size() && sameWords(text.substr(text.size() - word.size()), word))
        return trimmed(text.substr(0, text.size() - word.size()));
    return text;
}

// The index whose title or name matches text, or -1. name may answer ""
// where a choice has no command-line name.
template <std::size_t count, typename NameOf>
int indexMatching(std::string_view text, const std::array<const char*, count>& titles,
                  NameOf nameOf)
{
    for (int i = 0; i < int(count); ++i) {
        const std::string_view name = nameOf(i);
        // An empty name has to be skipped, or blank text would match it.
        if (sameWords(text, titles[std::size_t(i)]) || (!name.empty() && sameWords(text, name)))
            return i;
    }
    return -1;
}

}  // namespace

const char* tuningChoiceTitle(int tuningIndex)
{
    return titleAt(kTuningTitles, tuningIndex);
}

const char* capoChoiceTitle(int capoFrets)
{
    return titleAt(kCapoTitles, capoFrets);
}

const char* temperamentChoiceTitle(int temperamentIndex)
{
    return titleAt(kTemperamentTitles, temperamentIndex);
}

const char* keyChoiceTitle(int keyPitchClass)
{
    if (keyPitchClass < 0 || keyPitchClass >= kKeyChoiceCount)
        return "";
    return pitchClassText(keyPitchClass);
}

const char* displayModeChoiceTitle(int displayMode)
{
    // displayModeName would answer "Needle and strobe" for a number out of range, so the check
    // must come first.
    if (displayMode < 0 || displayMode >= kTunerDisplayModeCount)
        return "";
    return displayModeName(TunerDisplayMode(displayMode));
}

const char* strumModeChoiceTitle(int strumMode)
{
    // Without this check strumModeName would call an unknown number "Off".
    if (strumMode < 0 || strumMode >= kStrumModeCount)
        return "";
    return strumModeName(StrumMode(strumMode));
}

int parseTuningChoice(std::string_view text)
{
    return indexMatching(text, kTuningTitles, tuningChoiceName);
}

int parseCapoChoice(std::string_view text)
{
    // Capos have no command-line names, so the lambda answers empty and only titles are compared;
    // this is what reads "None" as 0.
    const int titled = indexMatching(text, kCapoTitles, [](int) { return std::string_view(); });
    if (titled >= 0)
        return titled;
    std::string_view number = withoutLastWord(text, "frets");
    // An unchanged length means "frets" was not there to remove, so the singular is tried: "1
    // fret" becomes "1".
    if (number.size() == trimmed(text).size())
        number = withoutLastWord(text, "fret");
    // Accepts one digit below the choice count, so "0" means no capo and "12" is refused. The
    // comparison holds only while there are at most ten choices.
    if (number.size() != 1 || number[0] < '0' || number[0] >= char('0' + kCapoChoiceCount))
        return -1;
    return number[0] - '0';
}

int parseTemperamentChoice(std::string_view text)
{
    return indexMatching(text, kTemperamentTitles, temperamentChoiceName);
}

int parseKeyChoice(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > 2)
        return -1;
    // The copy supplies the terminating zero that a string_view does not promise; a single letter
    // leaves two zeros.
    char note[3] = {text[0], text.size() > 1 ? text[1] : '\0', '\0'};
    if (note[0] >= 'a' && note[0] <= 'g')
        note[0] = char(note[0] - 'a' + 'A');
    // The first character is raised and a second 'B' lowered, so "bb" and "BB" both become "Bb", B
    // flat.
    if (note[1] == 'B')
        note[1] = 'b';
    const ValueOrMessage<int> pitchClass = parsePitchClass(note);
    return pitchClass ? *pitchClass.value : -1;
}

int parseDisplayModeChoice(std::string_view text)
{
    // The mode names serve as the titles here, so there is no separate table to keep in step.
    for (int mode = 0; mode < kTunerDisplayModeCount; ++mode)
        if (sameWords(text, displayModeName(TunerDisplayMode(mode))))
            return mode;
    return -1;
}

int parseStrumModeChoice(std::string_view text)
{
    for (int mode = 0; mode < kStrumModeCount; ++mode)
        if (sameWords(text, strumModeName(StrumMode(mode))))
            return mode;
    return -1;
}

}  // namespace tuner
