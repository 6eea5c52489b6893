// The display steps every analysis shares, one by one: the level meter,
// note naming against a reference pitch, and the lines of a reading.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tuner/analysis/display/LevelMeter.hpp"
#include "tuner/analysis/display/NoteNaming.hpp"
#include "tuner/analysis/display/ReadoutResult.hpp"

namespace tuner {
namespace {

// Feeds levels, frequencies and scale positions through the steps that end in display text, and
// compares both the text and the numbers behind it. A frequency goes through nameNote, or a ready
// ScalePosition through nearestNote, into a NoteReading that formatNoteLine writes out. setReading
// does the whole path into a ReadoutResult, while setNamedReading starts from a note that is
// already named, and the two must agree to the bit. The cases sit on edges: half a semitone, the
// wrap from G# to A, signed zeros, denormals and values that are not numbers.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(LevelMeter, MapsSixtyDecibelsOntoTheScale)
{
    struct Case {
        float level;
        float meter;
    };
    // The scale is logarithmic with 0.001 at the bottom and 1.0 at the top: 0.01 is -40 dB, 20 of
    // the 60 dB up, so one third. Levels beyond either end stay at that end, zero and negative
    // levels read 0 although they have no logarithm, and NaN reads 0 as well.
    const Case cases[] = {
        {0.0f, 0.0f},        {0.0005f, 0.0f},   {0.001f, 0.0f},       {0.01f, 1.0f / 3.0f},
        {0.1f, 2.0f / 3.0f}, {1.0f, 1.0f},      {2.0f, 1.0f},         {-1.0f, 0.0f},
        {kNaN, 0.0f},        {kInfinity, 1.0f}, {FLT_TRUE_MIN, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(meterValueForLevel(c.level), c.meter, 1e-6f) << "level " << c.level;
    }
}

// Expected naming of one frequency. noteIndex counts semitones from A, so A is 0, C is 3 and G# is
// 11, and the octave number steps up at A, not at C.
struct NamingCase {
    float frequencyHz;
    const char* noteLine;
    int noteIndex;
    int octave;
};

TEST(NoteNaming, NamesTheNearestNoteWithOctaveAndDeviation)
{
    // 452 Hz lies 46.58 cents above A and keeps that name; 453 Hz lies 50.4 above, so it becomes
    // A# at -49.6, shown as -50%. The two rows enclose the point where the name changes.
    const NamingCase cases[] = {
        {440.0f, "A  (4) +0%", 0, 4},
        {452.0f, "A  (4) +47%", 0, 4},
        {453.0f, "A# (4) -50%", 1, 4},
        {439.0f, "A  (4) -4%", 0, 4},  // wraps past G# to A of the next octave
        {1000.0f, "B  (5) +21%", 2, 5},
        {30.0f, "B  (0) -49%", 2, 0},
        {27.5f, "A  (0) +0%", 0, 0},
        {261.63f, "C  (3) +0%", 3, 3},  // octaves count from A
        {82.41f, "E  (1) +0%", 7, 1},
        {20000.0f, "D# (9) +8%", 6, 9},
        // Below A0 the scale continues into octave -1.
        {26.0f, "G# (-1) +3%", 11, -1},
        {25.96f, "G# (-1) +0%", 11, -1},
        {25.0f, "G  (-1) +35%", 10, -1},
    };
    for (const NamingCase& c : cases) {
        NoteReading note{};
        // -1 lies outside the needle's range, so a needle that was never written would stand out.
        float needle = -1.0f;
        // ASSERT ends the test here on a refusal, since the lines below format and compare a note
        // that would not have been filled.
        ASSERT_TRUE(nameNote(c.frequencyHz, note, needle)) << c.frequencyHz;
        char line[32];
        formatNoteLine(note, line, sizeof line);
        EXPECT_STREQ(line, c.noteLine) << "frequency " << c.frequencyHz;
        EXPECT_EQ(note.noteIndex, c.noteIndex) << "frequency " << c.frequencyHz;
        EXPECT_EQ(note.octave, c.octave) << "frequency " << c.frequencyHz;
        EXPECT_STREQ(note.noteName, noteName(c.noteIndex));
        // Exact equality is meant: the frequency is carried into the note unchanged, not
        // recomputed from the name.
        EXPECT_EQ(note.frequencyHz, c.frequencyHz);
    }
}

TEST(NoteNaming, NamesAgainstTheReferencePitch)
{
    struct Case {
        float frequencyHz;
        float referenceHz;
        const char* noteLine;
        float deviation;
    };
    // Worked for the highest reference: 1320 / 480 is 2.75, or 1751.32 cents above A4. That is
    // 51.32 past the 17th semitone, so the 18th, D# (5), is nearest at -48.68.
    const Case cases[] = {
        {440.0f, 442.0f, "A  (4) -8%", -7.85f},     // the same string, 2 Hz sharper
        {415.0f, 415.0f, "A  (4) +0%", 0.0f},       // baroque pitch
        {440.0f, 415.0f, "A# (4) +1%", 1.27f},      // a semitone above it
        {50.0f, 400.0f, "A  (1) +0%", 0.0f},        // the lowest reference
        {1320.0f, 480.0f, "D# (5) -49%", -48.68f},  // the highest
        {30.87f, 440.0f, "B  (0) +0%", 0.13f},      // a five-string bass's B0
    };
    for (const Case& c : cases) {
        NoteReading note{};
        float needle = -1.0f;
        ASSERT_TRUE(nameNote(c.frequencyHz, note, needle, c.referenceHz)) << c.frequencyHz;
        char line[32];
        formatNoteLine(note, line, sizeof line);
        EXPECT_STREQ(line, c.noteLine) << c.frequencyHz << " Hz against " << c.referenceHz;
        // The printed line shows whole percents only, so the unrounded deviation is compared too;
        // -7.85 and -8.2 would both print as -8%.
        EXPECT_NEAR(note.deviationCents, c.deviation, 0.02f) << c.frequencyHz << " Hz";
    }
}

// Both ends belong to the range. Clamping takes infinity to the upper end, but NaN compares false
// with both ends and gets the default 440 instead of either.
TEST(ReferencePitch, KeepsTheRangeOfFourHundredToFourHundredEighty)
{
    EXPECT_TRUE(isReferencePitch(400.0f));
    EXPECT_TRUE(isReferencePitch(480.0f));
    EXPECT_FALSE(isReferencePitch(399.9f));
    EXPECT_FALSE(isReferencePitch(480.1f));
    EXPECT_FALSE(isReferencePitch(kNaN));
    EXPECT_FLOAT_EQ(clampReferencePitch(300.0f), 400.0f);
    EXPECT_FLOAT_EQ(clampReferencePitch(kInfinity), 480.0f);
    EXPECT_FLOAT_EQ(clampReferencePitch(kNaN), 440.0f);
    EXPECT_FLOAT_EQ(clampReferencePitch(442.5f), 442.5f);
}

// Needle and deviation describe one position in two ways. 439 Hz is 3.94 cents below A, hence
// 96.06 above G#: the deviation is folded to the nearest note and the needle is not. Below 50
// cents, as for 452 Hz, the two are equal.
TEST(NoteNaming, NeedleIsTheUnfoldedPositionAboveTheLowerSemitone)
{
    NoteReading note{};
    float needle = -1.0f;
    ASSERT_TRUE(nameNote(439.0f, note, needle));
    EXPECT_NEAR(needle, 96.06f, 0.01f);
    EXPECT_NEAR(note.deviationCents, -3.94f, 0.01f);
    ASSERT_TRUE(nameNote(452.0f, note, needle));
    EXPECT_NEAR(needle, 46.58f, 0.01f);
    EXPECT_NEAR(note.deviationCents, 46.58f, 0.01f);
}

TEST(NoteNaming, FromFiftyCentsOnTheNextSemitoneIsNearest)
{
    struct Case {
        ScalePosition position;
        const char* noteLine;
    };
    // Positions are octave, semitone and cents, given directly so that the 50 cent boundary is hit
    // exactly, without a logarithm's rounding. The sign survives rounding: 99.7 folds to -0.3 and
    // prints as -0%.
    const Case cases[] = {
        {{4, 0, 49.9f}, "A  (4) +50%"},  // rounds to 50 but stays on A
        {{4, 0, 50.0f}, "A# (4) -50%"},    {{4, 0, 99.7f}, "A# (4) -0%"},
        {{4, 11, 50.0f}, "A  (5) -50%"},  // past G#: A of the next octave
        {{4, 11, 100.0f}, "A  (5) -0%"},  // rounding reached the next semitone
        {{-1, 11, 10.0f}, "G# (-1) +10%"}, {{4, 0, 0.0f}, "A  (4) +0%"},
    };
    for (const Case& c : cases) {
        NoteReading note{};
        nearestNote(c.position, note);
        char line[32];
        formatNoteLine(note, line, sizeof line);
        EXPECT_STREQ(line, c.noteLine)
            << c.position.octave << "/" << c.position.semitone << "/" << c.position.cents;
    }
}

TEST(NoteNaming, RefusesFrequenciesThatAreNotPositiveNumbers)
{
    for (float frequency : {0.0f, -0.0f, -440.0f, kNaN, -kNaN, kInfinity, -kInfinity}) {
        NoteReading note{};
        // 99 is no valid index, so together with the needle's -1 it shows that a refused frequency
        // leaves both outputs untouched.
        note.noteIndex = 99;
        float needle = -1.0f;
        EXPECT_FALSE(nameNote(frequency, note, needle)) << frequency;
        EXPECT_EQ(note.noteIndex, 99);
        EXPECT_EQ(needle, -1.0f);

        ReadoutResult result;
        EXPECT_FALSE(setReading(result, frequency));
        EXPECT_EQ(result.kind, ReadoutKind::Status);
        EXPECT_STREQ(result.firstLine, "Not");
        EXPECT_STREQ(result.secondLine, "Detected");
    }
}

// Every positive float, from the smallest denormal to the largest finite
// value, gets a name inside the table, a needle inside 0..100 and lines
// without "nan" or "inf" (the sanitizer build checks every conversion).
TEST(NoteNaming, EveryPositiveFloatGetsAWellFormedReading)
{
    std::vector<float> frequencies;
    // Growing by a factor covers the whole exponent range in few steps. Among the smallest
    // denormals f * 1.37 rounds back to f, so nextafter is needed for the loop to advance at all;
    // stopping below FLT_MAX / 1.37 keeps the product finite.
    for (float f = FLT_TRUE_MIN; f < FLT_MAX / 1.37f;
         f = std::max(f * 1.37f, std::nextafter(f, FLT_MAX))) {
        frequencies.push_back(f);
    }
    // Fine steps around 27.5 Hz, where the octave passes from -1 to 0.
    for (float f = 24.0f; f < 28.0f; f += 0.001f) {
        frequencies.push_back(f);
    }
    frequencies.push_back(FLT_MAX);
    frequencies.push_back(FLT_MIN);
    // This float lies about 0.0001 cents below A0, where a needle rounded up to 100 would break
    // the strict upper bound checked below.
    frequencies.push_back(std::nextafter(27.5f, 0.0f));
    for (float frequency : frequencies) {
        ReadoutResult result;
        ASSERT_TRUE(setReading(result, frequency)) << frequency;
        ASSERT_GE(result.note.noteIndex, 0) << frequency;
        ASSERT_LT(result.note.noteIndex, 12) << frequency;
        ASSERT_GE(result.needleValueCents, 0.0f) << frequency;
        ASSERT_LT(result.needleValueCents, 100.0f) << frequency;
        ASSERT_LE(std::fabs(result.note.deviationCents), 50.0f) << frequency;
        const std::string lines = std::string(result.firstLine) + result.secondLine;
        ASSERT_EQ(lines.find("nan"), std::string::npos) << lines;
        ASSERT_EQ(lines.find("inf"), std::string::npos) << lines;
        // Two characters can be compared because natural names are padded with a space to the
        // width of the sharps, as in "A  (4)".
        ASSERT_EQ(std::strncmp(result.secondLine, result.note.noteName, 2), 0) << lines;
    }
}

// A note named elsewhere (the LV2 plug-in's note ports) gives the reading
// its frequency gives: the same lines, and nameNote's needle to the bit,
// over many octaves, every cent and three references.
TEST(ReadoutDisplay, ANamedNoteReadsAsTheFrequencyItWasNamedFrom)
{
    for (float referenceHz : {415.0f, 440.0f, 480.0f}) {
        // From 27.5 Hz up to just under 3520 Hz. The step does not divide 100, so successive
        // semitones are sampled at different fractions.
        for (double cents = -4800.0; cents < 3600.0; cents += 0.37) {
            const float frequency = float(440.0 * ratioOfCents(cents));
            NoteReading note{};
            float needle = -1.0f;
            ASSERT_TRUE(nameNote(frequency, note, needle, referenceHz));
            ReadoutResult named;
            // No reference is passed here: its effect is already contained in the note's name and
            // deviation.
            setNamedReading(named, frequency, note);
            ReadoutResult read;
            ASSERT_TRUE(setReading(read, frequency, referenceHz));
            // Comparing bytes tells -0.0 from 0.0, which == would take as equal.
            ASSERT_EQ(std::memcmp(&named.needleValueCents, &needle, sizeof needle), 0)
                << frequency << " Hz against " << referenceHz << ": " << named.needleValueCents
                << " for " << needle;
            ASSERT_STREQ(named.firstLine, read.firstLine) << frequency;
            ASSERT_STREQ(named.secondLine, read.secondLine) << frequency;
            ASSERT_EQ(named.kind, ReadoutKind::Reading);
        }
    }
}

// The needle of a named note: the deviation above the note, 100 plus one
// below it, and 0 where rounding reached the next semitone (deviation -0).
TEST(ReadoutDisplay, ANamedNotesNeedleIsUnfoldedAboveTheLowerSemitone)
{
    const struct {
        ScalePosition position;
        float needle;
        const char* noteLine;
    } rows[] = {
        {{4, 0, 0.0f}, 0.0f, "A  (4) +0%"},       {{4, 0, 49.9f}, 49.9f, "A  (4) +50%"},
        {{4, 0, 50.0f}, 50.0f, "A# (4) -50%"},    {{4, 0, 50.1f}, 50.1f, "A# (4) -50%"},
        {{4, 0, 99.7f}, 99.7f, "A# (4) -0%"},     {{4, 11, 100.0f}, 0.0f, "A  (5) -0%"},
        {{-1, 11, 10.0f}, 10.0f, "G# (-1) +10%"},
    };
    for (const auto& row : rows) {
        NoteReading note{};
        nearestNote(row.position, note);
        ReadoutResult result;
        // 440 Hz is deliberately unrelated to most of the positions, which shows that the needle
        // and note line come from the note and only the frequency line from the frequency.
        setNamedReading(result, 440.0f, note);
        // Exact again: 50.1 is folded to about -49.9, and adding 100 must give back the very same
        // float.
        EXPECT_EQ(result.needleValueCents, row.needle) << row.noteLine;
        // The equality above cannot see a negative zero, which the row at 100 cents would give if
        // its deviation of -0 were passed on.
        EXPECT_FALSE(std::signbit(result.needleValueCents)) << row.noteLine;
        EXPECT_STREQ(result.secondLine, row.noteLine);
        EXPECT_STREQ(result.firstLine, "F=440.0Hz");
        EXPECT_EQ(result.note.frequencyHz, 440.0f);
    }
}

TEST(ReadoutDisplay, FrequencyLineShowsOneDecimal)
{
    char line[32];
    // The decimal is rounded, not cut: 82.46 further down gives 82.5.
    formatFrequencyLine(439.90024f, line, sizeof line);
    EXPECT_STREQ(line, "F=439.9Hz");
    formatFrequencyLine(82.46f, line, sizeof line);
    EXPECT_STREQ(line, "F=82.5Hz");
}

}  // namespace
}  // namespace tuner
