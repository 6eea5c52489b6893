// Scientific pitch notation to note numbers and back.
#include <gtest/gtest.h>

#include <string>

#include "MessageStyle.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
namespace {

// Turns note texts into numbers and numbers into texts, and checks that malformed texts are
// refused with a message that gives the reason and quotes the input. Whole notes, pitch classes
// without an octave, and a note at the start of a longer word each have their own parser. The
// parsers return a ValueOrMessage, so the tests check that it holds a value before reading it
// where the parse itself is under test.
TEST(PitchNotation, ParsesNotesToTheirNumbersWithMiddleCAt60AndA4At69)
{
    struct Case {
        const char* text;
        int noteNumber;
    };
    // The number is 12 * (octave + 1) plus the semitone above C: Eb2 is 36 + 3 = 39 and C-10 is 12
    // * -9 = -108. The rows C-10 and B20 are the two ends of the octave range.
    const Case cases[] = {
        {"C4", 60},
        {"A4", 69},
        {"E2", 40},
        {"Eb2", 39},
        {"F#3", 54},
        {"B0", 23},
        {"Bb3", 58},
        {"A0", 21},
        {"C8", 108},
        {"G#3", 56},
        {"C-1", 0},
        {"B-2", -1},
        {"C-10", -108},
        {"B20", 263},
        // Accidentals cross the octave's C: Cb4 is B3 and B#3 is C4.
        {"Cb4", 59},
        {"B#3", 60},
    };
    for (const Case& c : cases) {
        const ValueOrMessage<int> parsed = parsePitchNotation(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.message;
        EXPECT_EQ(*parsed.value, c.noteNumber) << c.text;
    }
}

TEST(PitchNotation, FormatsNoteNumbersWithSharpsOrFlats)
{
    struct Case {
        int noteNumber;
        const char* sharps;
        const char* flats;
    };
    // Negative numbers need a division that rounds down: -13 is 11 semitones above -24, hence B-3,
    // while rounding toward zero would put it in the wrong octave.
    const Case cases[] = {
        {60, "C4", "C4"},    {69, "A4", "A4"},    {39, "D#2", "Eb2"}, {54, "F#3", "Gb3"},
        {23, "B0", "B0"},    {58, "A#3", "Bb3"},  {0, "C-1", "C-1"},  {-1, "B-2", "B-2"},
        {-13, "B-3", "B-3"}, {-12, "C-2", "C-2"}, {11, "B-1", "B-1"}, {12, "C0", "C0"},
    };
    for (const Case& c : cases) {
        // Sharps are what a caller gets without naming an accidental style.
        EXPECT_EQ(formatPitchNotation(c.noteNumber), c.sharps) << c.noteNumber;
        EXPECT_EQ(formatPitchNotation(c.noteNumber, Accidentals::Flats), c.flats) << c.noteNumber;
        EXPECT_EQ(*parsePitchNotation(c.flats).value, c.noteNumber) << c.flats;
    }
}

TEST(PitchNotation, RefusesMalformedNotesSayingWhy)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // One accidental is allowed, so the second b of "Ebb2" stands where the octave should. A minus
    // needs a digit after it, and a plus is not accepted. Digits are read to their end before the
    // range is checked, so "E1234" is out of range and not "E12" with something after it.
    const Case cases[] = {
        {"", "does not start with a letter"},
        {"H2", "does not start with a letter"},
        {"e2", "does not start with a letter"},
        {"#2", "does not start with a letter"},
        {"E", "has no octave"},
        {"E#", "has no octave"},
        {"Ebb2", "has no octave"},
        {"E-", "has no octave"},
        {"E+2", "has no octave"},
        {"E 2", "has no octave"},
        {"E2x", "\"x\" after its octave"},
        {"E2.5", "\".5\" after its octave"},
        {"E21", "outside -10 to 20"},
        {"E-11", "outside -10 to 20"},
        {"E1234", "outside -10 to 20"},
    };
    for (const Case& c : cases) {
        const ValueOrMessage<int> parsed = parsePitchNotation(c.text);
        // The streamed value is evaluated only when the assertion fails, which is when the parse
        // did give one.
        ASSERT_FALSE(parsed) << "\"" << c.text << "\" parsed as " << *parsed.value;
        EXPECT_NE(parsed.message.find(c.reason), std::string::npos)
            << "\"" << c.text << "\": " << parsed.message;
        // The message must quote the complete input, not just the part that was refused.
        EXPECT_NE(parsed.message.find("\"" + std::string(c.text) + "\""), std::string::npos)
            << parsed.message;
        EXPECT_TRUE(isMessageInHouseStyle(parsed.message));
    }
}

TEST(PitchNotation, ParsesPitchClassesWithoutOctaves)
{
    struct Case {
        const char* text;
        int pitchClass;
    };
    // Without an octave the result wraps into 0..11: Cb is 11 and B# is 0, where Cb4 and B#3 cross
    // into the neighbouring octave instead.
    const Case cases[] = {{"C", 0},  {"C#", 1},  {"Db", 1}, {"F#", 6}, {"Bb", 10},
                          {"B", 11}, {"Cb", 11}, {"B#", 0}, {"A", 9}};
    for (const Case& c : cases) {
        const ValueOrMessage<int> parsed = parsePitchClass(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.message;
        EXPECT_EQ(*parsed.value, c.pitchClass) << c.text;
    }
    // An octave is refused here rather than ignored, and letters must be capitals as in whole
    // notes.
    for (const char* bad : {"", "H", "C4", "Cx", "c"}) {
        const ValueOrMessage<int> parsed = parsePitchClass(bad);
        EXPECT_FALSE(parsed) << bad;
        EXPECT_TRUE(isMessageInHouseStyle(parsed.message)) << bad;
    }
}

TEST(PitchNotation, GivesTheAPrefixOfAWordAndWhereItEnds)
{
    // A minus after the octave's digits ends the note, so "B3-2" gives B3 and a length of 2, the
    // position where the caller can go on reading.
    const ValueOrMessage<NotatedNote> note = parsePitchNotationPrefix("B3-2");
    ASSERT_TRUE(note) << note.message;
    EXPECT_EQ(note.value->noteNumber, 59);
    EXPECT_EQ(note.value->length, 2u);
    // Here the first minus directly follows the letter and belongs to the octave: B-1 is 12 * 0 +
    // 11 = 11, and its length of 3 stops before the second minus.
    const ValueOrMessage<NotatedNote> low = parsePitchNotationPrefix("B-1-2");
    ASSERT_TRUE(low) << low.message;
    EXPECT_EQ(low.value->noteNumber, 11);
    EXPECT_EQ(low.value->length, 3u);
}

}  // namespace
}  // namespace tuner
