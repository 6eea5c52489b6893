// The steps of the readout one by one: meter, period search, harmonic walk,
// smoothing and naming.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tuner/analysis/FrequencySmoothing.hpp"
#include "tuner/analysis/LevelMeter.hpp"
#include "tuner/analysis/NoteNaming.hpp"
#include "tuner/analysis/PeriodSearch.hpp"
#include "tuner/analysis/PitchReadout.hpp"

namespace tuner {
namespace {

// Checks the readout's functions directly against hand-worked tables and small made-up correlation
// functions, without any audio input. The period functions look for a lag, the walk takes a
// starting lag and returns a longer lag with its period count, and frequencyFromWalk turns that
// pair into hertz. The naming functions take hertz and give a note, a needle position and the two
// text lines. The tests share only constants and one signal helper, so they can run in any order.
// NaN and infinity recur as input because each step has its own defined answer to them.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(LevelMeter, MapsSixtyDecibelsOntoTheScale)
{
    struct Case {
        float level;
        float meter;
    };
    // The scale is (20 log10(level) + 60) / 60, held to 0..1: level 0.01 is -40 dB, so (-40 + 60)
    // / 60 = 1/3. Levels under 0.001 and above 1 stick to the ends, and zero, negative and NaN
    // levels read as an empty meter.
    const Case cases[] = {
        {0.0f, 0.0f},        {0.0005f, 0.0f},   {0.001f, 0.0f},       {0.01f, 1.0f / 3.0f},
        {0.1f, 2.0f / 3.0f}, {1.0f, 1.0f},      {2.0f, 1.0f},         {-1.0f, 0.0f},
        {kNaN, 0.0f},        {kInfinity, 1.0f}, {FLT_TRUE_MIN, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(meterValueForLevel(c.level), c.meter, 1e-6f) << "level " << c.level;
    }
}

TEST(FrequencySmoothing, AveragesOnlySmallChanges)
{
    struct Case {
        float shown;
        float measured;
        float expected;
    };
    // A shown value of zero, NaN or below zero counts as nothing shown, so the measurement passes
    // through instead of being averaged with it.
    const Case cases[] = {
        {440.0f, 444.0f, 442.0f},  // ratio 1.009: halfway
        {440.0f, 436.0f, 438.0f},  // ratio 0.991: halfway
        {440.0f, 449.0f, 449.0f},  // ratio 1.0205: at once
        {440.0f, 430.0f, 430.0f},  // ratio 0.977: at once
        {0.0f, 444.0f, 444.0f},    // nothing shown: at once
        {kNaN, 444.0f, 444.0f},   {-5.0f, 444.0f, 444.0f},
    };
    for (const Case& c : cases) {
        // The measured frequency is the first argument, the reverse of the table's column order.
        // Swapping the two goes unnoticed in the halfway rows but fails the others.
        EXPECT_FLOAT_EQ(smoothShownFrequency(c.measured, c.shown), c.expected)
            << "shown " << c.shown << ", measured " << c.measured;
    }
}

struct NamingCase {
    float frequencyHz;
    const char* noteLine;
    int noteIndex;
    int octave;
};

TEST(NoteNaming, NamesTheNearestNoteWithOctaveAndDeviation)
{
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
        float needle = -1.0f;
        // Without a fourth argument the reference is 440 Hz. For 453 Hz, 1200 log2(453 / 440) is
        // about 50.4 hundredths above A, so A# is nearer and the deviation is 50.4 - 100 = -49.6,
        // printed as -50%.
        ASSERT_TRUE(nameNote(c.frequencyHz, note, needle)) << c.frequencyHz;
        char line[32];
        formatNoteLine(note, line, sizeof line);
        EXPECT_STREQ(line, c.noteLine) << "frequency " << c.frequencyHz;
        EXPECT_EQ(note.noteIndex, c.noteIndex) << "frequency " << c.frequencyHz;
        EXPECT_EQ(note.octave, c.octave) << "frequency " << c.frequencyHz;
        EXPECT_STREQ(note.noteName, noteName(c.noteIndex));
        // Compared exactly: the reading keeps the frequency it was given, not the pitch of the
        // note it was matched to.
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
    // The reference is the pitch of A4 and moves the whole scale. 1320 / 480 = 2.75 is 1751.3
    // hundredths above it: one octave and 551.3, which is 48.7 short of D# at 600.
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
        // The deviation is checked apart from the text because the line rounds to whole hundredths
        // and would hide a small error in the reference.
        EXPECT_NEAR(note.deviation, c.deviation, 0.02f) << c.frequencyHz << " Hz";
    }
}

// Both ends belong to the range. Clamping moves an outside value to the nearer end, but NaN has no
// nearer end and becomes the standard 440.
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

TEST(NoteNaming, NeedleIsTheUnfoldedPositionAboveTheLowerSemitone)
{
    NoteReading note{};
    float needle = -1.0f;
    ASSERT_TRUE(nameNote(439.0f, note, needle));
    // 439 Hz is 3.94 hundredths under A, so the needle counts from G# below it: 100 - 3.94 =
    // 96.06. The deviation is the needle itself below 50 and the needle minus 100 from there on.
    EXPECT_NEAR(needle, 96.06f, 0.01f);
    EXPECT_NEAR(note.deviation, -3.94f, 0.01f);
    ASSERT_TRUE(nameNote(452.0f, note, needle));
    EXPECT_NEAR(needle, 46.58f, 0.01f);
    EXPECT_NEAR(note.deviation, 46.58f, 0.01f);
}

TEST(NoteNaming, FromFiftyHundredthsOnTheNextSemitoneIsNearest)
{
    struct Case {
        ScalePosition position;
        const char* noteLine;
    };
    // A position is octave, semitone and hundredths. The choice of note uses the unrounded
    // hundredths, so 49.9 and 50.0 print the same amount with opposite signs. The sign stays even
    // at zero: -0% means the note was reached from below.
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
            << c.position.octave << "/" << c.position.semitone << "/" << c.position.hundredths;
    }
}

TEST(NoteNaming, RefusesFrequenciesThatAreNotPositiveNumbers)
{
    for (float frequency : {0.0f, -0.0f, -440.0f, kNaN, -kNaN, kInfinity, -kInfinity}) {
        NoteReading note{};
        // Values no reading could hold, so that a refused call that still wrote to its outputs
        // would show up.
        note.noteIndex = 99;
        float needle = -1.0f;
        EXPECT_FALSE(nameNote(frequency, note, needle)) << frequency;
        EXPECT_EQ(note.noteIndex, 99);
        EXPECT_EQ(needle, -1.0f);

        // setReading has to refuse the same inputs, leaving a status with its two words and no
        // half-filled reading.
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
    // Each step multiplies by 1.37, but near the smallest denormal that product rounds back to f,
    // so nextafter forces progress and the loop ends. The bound FLT_MAX / 1.37 keeps the product
    // from overflowing.
    for (float f = FLT_TRUE_MIN; f < FLT_MAX / 1.37f;
         f = std::max(f * 1.37f, std::nextafter(f, FLT_MAX))) {
        frequencies.push_back(f);
    }
    // Fine steps around A0 at 27.5 Hz, where the octave passes from -1 to 0 and the semitone wraps
    // from 11 to 0.
    for (float f = 24.0f; f < 28.0f; f += 0.001f) {
        frequencies.push_back(f);
    }
    frequencies.push_back(FLT_MAX);
    frequencies.push_back(FLT_MIN);
    // The float just below A0 is so close to it that its hundredths can round up to a full 100,
    // which the needle check below does not allow.
    frequencies.push_back(std::nextafter(27.5f, 0.0f));
    for (float frequency : frequencies) {
        ReadoutResult result;
        ASSERT_TRUE(setReading(result, frequency)) << frequency;
        ASSERT_GE(result.note.noteIndex, 0) << frequency;
        ASSERT_LT(result.note.noteIndex, 12) << frequency;
        ASSERT_GE(result.needleValue, 0.0f) << frequency;
        // Strictly below 100, since a needle at 100 would be the next semitone's 0.
        ASSERT_LT(result.needleValue, 100.0f) << frequency;
        ASSERT_LE(std::fabs(result.note.deviation), 50.0f) << frequency;
        const std::string lines = std::string(result.firstLine) + result.secondLine;
        ASSERT_EQ(lines.find("nan"), std::string::npos) << lines;
        ASSERT_EQ(lines.find("inf"), std::string::npos) << lines;
        // Two characters are compared, so a natural's name must carry its padding blank: a bare
        // "A" would end where the line has a space.
        ASSERT_EQ(std::strncmp(result.secondLine, result.note.noteName, 2), 0) << lines;
    }
}

TEST(ReadoutDisplay, FrequencyLineShowsOneDecimal)
{
    char line[32];
    formatFrequencyLine(439.90024f, line, sizeof line);
    EXPECT_STREQ(line, "F=439.9Hz");
    // 82.46 must round up to 82.5; cutting off the digits would give 82.4.
    formatFrequencyLine(82.46f, line, sizeof line);
    EXPECT_STREQ(line, "F=82.5Hz");
}

// --- Period search on hand-made functions ---

TEST(PeriodSearch, FindsTheFirstStrictlyNegativeLag)
{
    // Neither 0.0 nor -0.0 is below zero, so lags 2 and 3 are passed over despite the sign bit of
    // the latter.
    const std::vector<float> r = {10.0f, 5.0f, 0.0f, -0.0f, -1.0f, 3.0f};
    EXPECT_EQ(findFirstNegativeLag(r.data(), 6), 4);
    const std::vector<float> positive = {10.0f, 5.0f, 0.0f, 1.0f};
    EXPECT_EQ(findFirstNegativeLag(positive.data(), 4), kNoLag);
}

struct PeakCase {
    const char* what;
    std::vector<float> r;
    int32_t expectedLag;
};

TEST(PeriodSearch, TakesTheFirstPeakUnlessALaterOneIsFivePercentHigher)
{
    // Kept in float so that the row at the bar is exactly equal to it, and nextafter gives the
    // very next value above.
    const float bar = 1.05f * 4.0f;  // as the search computes it
    // In the row of rising peaks, 4 at lag 2 sets the bar to 4.2. 4.3 passes and lifts it to
    // 4.515, 4.4 then fails, and 4.6 at lag 8 wins. A peak needs a lower value after it, so a rise
    // that runs to the end of the function gives none.
    const PeakCase cases[] = {
        {"first peak after the negative lobe", {9, 2, -3, 1, 4, 2, 3.9f, 1}, 4},
        {"a later peak at the bar is not taken", {9, 2, -3, 1, 4, 2, bar, 1}, 4},
        {"a later peak above the bar wins", {9, 2, -3, 1, 4, 2, std::nextafter(bar, 9.0f), 1}, 6},
        {"each peak taken raises the bar", {9, -3, 4, 2, 4.3f, 2, 4.4f, 2, 4.6f, 1}, 8},
        {"a plateau peaks at its last lag", {9, -1, 2, 2, 2, 1}, 4},
        {"peaks before the first negative lag are ignored", {9, 2, 12, 2, -1, 3, 1}, 5},
        {"no negative value, no peak", {9, 2, 3, 1, 4, 2}, kNoLag},
        {"falling all the way, no peak", {9, -1, -2, -3}, kNoLag},
        {"rising to the end, no peak", {9, -1, 0, 1, 2}, kNoLag},
        {"NaN values never form a peak", {9, -1, kNaN, 5, kNaN, 1}, kNoLag},
    };
    for (const PeakCase& c : cases) {
        EXPECT_EQ(findPeriodPeak(c.r.data(), static_cast<int32_t>(c.r.size())), c.expectedLag)
            << c.what;
    }
}

// A function with peaks every `period` lags, highest exactly at multiples.
std::vector<float> peakedFunction(int32_t n, double period)
{
    std::vector<float> r(static_cast<size_t>(n));
    for (int32_t lag = 0; lag < n; ++lag) {
        // With a fractional period the true peaks fall between lags: for 100.25, lag 100 is
        // slightly under 1, while lag 401 = 4 x 100.25 reaches it.
        r[lag] = static_cast<float>(std::cos(6.283185307179586 * lag / period));
    }
    return r;
}

TEST(HarmonicWalk, DoublesTheLagWhileTheWindowFits)
{
    // Peaks every 100.25 lags: the walk reaches 1604 = 16 x 100.25.
    const std::vector<float> r = peakedFunction(1764, 100.25);
    // Each doubling looks for the highest value near twice the lag, which corrects the rounding of
    // the start: 400 becomes 401, then 802 and 1604. The next window, around 3208, lies outside
    // the 1764 values.
    const HarmonicWalk walk = walkHarmonics(r.data(), 1764, 100);
    EXPECT_EQ(walk.lag, 1604);
    EXPECT_EQ(walk.periods, 16);
    // 44100 x 16 / 1604 = 439.90 Hz, whereas the starting lag of 100 alone would give 441 Hz.
    EXPECT_NEAR(frequencyFromWalk(44100.0f, walk), 44100.0 / 100.25, 1e-3);
}

TEST(HarmonicWalk, StopsWhenTheWindowWouldLeaveTheFunction)
{
    const std::vector<float> r = peakedFunction(40, 10.0);
    // From 10: the window [11, 28] around 20 fits (20 + 9 <= 40); from 20 the
    // window around 40 does not.
    const HarmonicWalk walk = walkHarmonics(r.data(), 40, 10);
    EXPECT_EQ(walk.lag, 20);
    EXPECT_EQ(walk.periods, 2);
}

TEST(HarmonicWalk, TakesTheLowestOfEqualValuesAndStopsAtLagOne)
{
    const std::vector<float> flat(64, 1.0f);
    HarmonicWalk walk = walkHarmonics(flat.data(), 64, 20);
    EXPECT_EQ(walk.lag, 30);  // window [30, 49], all equal: lowest
    EXPECT_EQ(walk.periods, 2);
    // Lag 1 takes no step at all, although lag 2 would still lie inside the function.
    walk = walkHarmonics(flat.data(), 64, 1);
    EXPECT_EQ(walk.lag, 1);
    EXPECT_EQ(walk.periods, 1);
}

// A function that falls everywhere makes the walk take the lowest lag of
// every window, so the lag grows slowly while the period count doubles: the
// count must stay a valid integer however long the function is.
TEST(HarmonicWalk, PeriodCountStaysBoundedOnPathologicalFunctions)
{
    const int32_t n = 1 << 22;
    std::vector<float> falling(static_cast<size_t>(n));
    for (int32_t lag = 0; lag < n; ++lag) {
        // Floats hold whole numbers exactly up to 2^24, so with 2^22 lags each value is truly
        // lower than the one before and no ties arise.
        falling[lag] = -static_cast<float>(lag);
    }
    const HarmonicWalk walk = walkHarmonics(falling.data(), n, 2);
    EXPECT_GT(walk.periods, 0);
    // 2^30 is the largest power of two a signed 32-bit integer holds; one more doubling would
    // overflow. Small lags make that reachable: from 10 the window starts at 11, so the lag gains
    // one while the count doubles.
    EXPECT_LE(walk.periods, 1 << 30);
    EXPECT_LT(walk.lag, n);
    EXPECT_TRUE(std::isfinite(frequencyFromWalk(44100.0f, walk)));
}

TEST(PeriodSearch, OnlyFiniteFunctionsWithAMagnitudeAreUsable)
{
    // The last argument is a magnitude passed beside the values, and it must be finite and above
    // zero in its own right, even when the values are good.
    const std::vector<float> good = {4, 1, -2, 1};
    EXPECT_TRUE(isUsableCorrelation(good.data(), 4, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(nullptr, 4, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 0, 4.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, 0.0f));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, kNaN));
    EXPECT_FALSE(isUsableCorrelation(good.data(), 4, kInfinity));
    // One bad value anywhere is enough to refuse the function, even when the magnitude passed with
    // it is valid.
    const std::vector<float> withNaN = {4, 1, kNaN, 1};
    EXPECT_FALSE(isUsableCorrelation(withNaN.data(), 4, 4.0f));
    const std::vector<float> withInfinity = {4, -kInfinity, 1, 1};
    EXPECT_FALSE(isUsableCorrelation(withInfinity.data(), 4, 4.0f));
}

}  // namespace
}  // namespace tuner
