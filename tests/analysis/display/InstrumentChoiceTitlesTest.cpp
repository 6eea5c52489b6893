// The words for an instrument choice: every title fits the promised length,
// titles and names read back to their choice, typed text is read loosely
// (case, spaces, hyphens), and text that names nothing is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/InstrumentChoiceTitles.hpp"

namespace tuner {
namespace {

// One field: how many choices, its titles by index, its parser.
struct Field {
    // Also becomes the suffix of the generated test names, so it must be unique among the fields
    // and hold only letters, digits or underscores.
    const char* name;
    int count;
    // Takes any int; an index outside the choices gives an empty string, not a null pointer.
    const char* (*titleOf)(int);
    // Gives the index of the choice the text names, or -1 when it names none.
    int (*parse)(std::string_view);
};

// GoogleTest finds this function through the namespace of Field and prints the parameter with it.
// Without it a failure would show the raw bytes of the struct, mostly pointers.
void PrintTo(const Field& field, std::ostream* out)
{
    *out << field.name;
}

// A row added here goes through both the round trip of titles and the measuring of the longest
// one. Each row must pair a title function with the parser of the same field.
const Field kFields[] = {
    {"Tuning", kTuningChoiceCount, tuningChoiceTitle, parseTuningChoice},
    {"Capo", kCapoChoiceCount, capoChoiceTitle, parseCapoChoice},
    {"Temperament", kTemperamentChoiceCount, temperamentChoiceTitle, parseTemperamentChoice},
    {"Key", kKeyChoiceCount, keyChoiceTitle, parseKeyChoice},
    {"Display", kTunerDisplayModeCount, displayModeChoiceTitle, parseDisplayModeChoice},
    {"Strum", kStrumModeCount, strumModeChoiceTitle, parseStrumModeChoice},
};

// Holds no state of its own. The instantiation's prefix makes these tests run as
// EachField/ChoiceTitles, apart from the plain tests that share the suite name.
class ChoiceTitles : public ::testing::TestWithParam<Field> {};

TEST_P(ChoiceTitles, EveryChoiceHasADistinctTitleThatReadsBackToIt)
{
    const Field& field = GetParam();
    for (int i = 0; i < field.count; ++i) {
        const std::string title = field.titleOf(i);
        EXPECT_FALSE(title.empty()) << i;
        EXPECT_LE(title.size(), kLongestChoiceTitleLength) << title;
        EXPECT_EQ(field.parse(title), i) << title;
        // Comparing with earlier indices only still covers each pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(title, field.titleOf(j)) << i << " and " << j;
    }
    // Just below, just past and far past the choices.
    for (int outside : {-1, field.count, 1000})
        EXPECT_STREQ(field.titleOf(outside), "") << outside;
    // Refused by all six parsers, so a text belongs here only if no field knows it. Several are
    // near misses: "8 frets" is one fret too high, "Eb4" is a key with an octave, and "Needle
    // strobe" lacks its "and".
    for (const char* nothing : {"", "   ", "x", "Guitar", "8 frets", "1.5", "Eb4", "Needle strobe",
                                "just intonation temperament"})
        EXPECT_EQ(field.parse(nothing), -1) << '"' << nothing << '"';
}

INSTANTIATE_TEST_SUITE_P(EachField, ChoiceTitles, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<Field>& info) {
                             return std::string(info.param.name);
                         });

TEST(ChoiceTitles, TheLongestTitleIsAsLongAsPromised)
{
    // The round trip only proves that no title exceeds the constant; measuring the longest also
    // fails when the constant is larger than needed.
    std::size_t longest = 0;
    for (const Field& field : kFields)
        for (int i = 0; i < field.count; ++i)
            longest = std::max(longest, std::strlen(field.titleOf(i)));
    EXPECT_EQ(longest, kLongestChoiceTitleLength);
}

TEST(ChoiceTitles, NamesTheDisplayAndStrumModesAsTheirModes)
{
    // Titles are looked up by the enum's value, so this ties each enumerator to its words. A round
    // trip alone would still pass if titles and parser were reordered together and the enum was
    // not.
    EXPECT_STREQ(displayModeChoiceTitle(int(TunerDisplayMode::NeedleAndStrobe)),
                 "Needle and strobe");
    EXPECT_STREQ(displayModeChoiceTitle(int(TunerDisplayMode::Needle)), "Needle");
    EXPECT_STREQ(displayModeChoiceTitle(int(TunerDisplayMode::Strobe)), "Strobe");
    EXPECT_STREQ(strumModeChoiceTitle(int(StrumMode::Off)), "Off");
    EXPECT_STREQ(strumModeChoiceTitle(int(StrumMode::On)), "On");
}

TEST(ChoiceTitles, ReadsTypedTextLoosely)
{
    struct Case {
        int (*parse)(std::string_view);
        const char* text;
        int index;
    };
    // Hyphens and underscores count as spaces, but a doubled one is not collapsed, so
    // "guitar--drop-d" fails. A capo is a number with at most one unit after it, with or without a
    // space. Keys accept enharmonic spellings, so E# is 5 like F and Cb is 11 like B. A strum mode
    // is read by its word and not by its index, which is why "1" is refused.
    const Case cases[] = {
        {parseTuningChoice, "  Guitar Drop D ", 2},
        {parseTuningChoice, "GUITAR_DROP_D", 2},
        {parseTuningChoice, "guitar drop d", 2},
        {parseTuningChoice, "Guitar-7-string", 10},
        {parseTuningChoice, "bass 4", 11},
        {parseTuningChoice, "Bass 4 string", 11},
        {parseTuningChoice, "guitar-drop-dd", -1},
        {parseTuningChoice, "guitar--drop-d", -1},
        {parseCapoChoice, "none", 0},
        {parseCapoChoice, " 0 ", 0},
        {parseCapoChoice, "3 FRETS", 3},
        {parseCapoChoice, "1 fret", 1},
        {parseCapoChoice, "7frets", 7},
        {parseCapoChoice, "8", -1},
        {parseCapoChoice, "frets", -1},
        {parseCapoChoice, "3 frets frets", -1},
        {parseTemperamentChoice, "WERCKMEISTER III", 4},
        {parseTemperamentChoice, "kirnberger3", 5},
        {parseTemperamentChoice, "Just", 1},
        {parseKeyChoice, "f#", 6},
        {parseKeyChoice, "DB", 1},
        {parseKeyChoice, " Eb ", 3},
        {parseKeyChoice, "E#", 5},
        {parseKeyChoice, "Cb", 11},
        {parseKeyChoice, "b", 11},
        {parseKeyChoice, "H", -1},
        {parseKeyChoice, "C#4", -1},
        {parseDisplayModeChoice, "needle-and-strobe", 0},
        {parseDisplayModeChoice, "NEEDLE", 1},
        {parseDisplayModeChoice, "strobe ", 2},
        {parseStrumModeChoice, "off", 0},
        {parseStrumModeChoice, " ON", 1},
        {parseStrumModeChoice, "oN ", 1},
        {parseStrumModeChoice, "1", -1},
        {parseStrumModeChoice, "yes", -1},
        {parseStrumModeChoice, "Onn", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.index) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tuner
