// Tunings: the built-in ones, custom ones from text, the capo, and their
// strings' targets and nearest string in equal temperament at 440 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "MessageStyle.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/Tuning.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace tuner {
namespace {

// Published equal-tempered frequencies are given to a hundredth of a hertz.
constexpr double kHundredthHz = 0.0051;

// An unknown name fails the test without ending it, and the one-string A4 tuning stands in so that
// there is something to return. A caller that indexes further strings therefore needs a known name
// or a size check first.
Tuning builtInTuning(const char* name)
{
    ValueOrMessage<Tuning> tuning = Tuning::builtIn(name);
    EXPECT_TRUE(tuning) << tuning.message;
    return tuning ? *tuning.value : *Tuning::fromText(name, "A4").value;
}

// Leaves the reference pitch at its default, which the expected frequencies take as A4 = 440 Hz.
// The result is dereferenced even after a failed expectation, so the tuning has to be one that
// build accepts.
TuningTargets equalTargets(const Tuning& tuning)
{
    ValueOrMessage<TuningTargets> targets = TuningTargets::build(tuning, Temperament());
    EXPECT_TRUE(targets) << targets.message;
    return *targets.value;
}

// Positive when toHz is the higher: from 82.41 to 110.00 gives about +500, and the reverse about
// -500. Both frequencies must be above zero for the logarithm to be finite.
double centsBetween(double fromHz, double toHz)
{
    return 1200.0 * std::log2(toHz / fromHz);
}

// The two lists run in parallel, in string order, and need the same length, because one index
// walks both and is bounded by the notes.
struct BuiltInCase {
    const char* name;
    std::vector<const char*> notes;
    std::vector<double> frequenciesHz;  // equal temperament, A4 = 440 Hz
};

TEST(Tuning, EveryBuiltInTuningHasItsStringsAndTheirFrequencies)
{
    // The notes are spelled as formatPitchNotation prints them, with sharps, so the half-step-down
    // tuning starts on D#2 here although its listed text says Eb2. The order is that of the
    // strings, not of pitch: the ukulele and the banjo both start on G4.
    const BuiltInCase cases[] = {
        {"guitar-standard",
         {"E2", "A2", "D3", "G3", "B3", "E4"},
         {82.41, 110.00, 146.83, 196.00, 246.94, 329.63}},
        {"guitar-drop-d",
         {"D2", "A2", "D3", "G3", "B3", "E4"},
         {73.42, 110.00, 146.83, 196.00, 246.94, 329.63}},
        {"guitar-half-step-down",
         {"D#2", "G#2", "C#3", "F#3", "A#3", "D#4"},
         {77.78, 103.83, 138.59, 185.00, 233.08, 311.13}},
        {"guitar-full-step-down",
         {"D2", "G2", "C3", "F3", "A3", "D4"},
         {73.42, 98.00, 130.81, 174.61, 220.00, 293.66}},
        {"guitar-drop-c",
         {"C2", "G2", "C3", "F3", "A3", "D4"},
         {65.41, 98.00, 130.81, 174.61, 220.00, 293.66}},
        {"guitar-open-g",
         {"D2", "G2", "D3", "G3", "B3", "D4"},
         {73.42, 98.00, 146.83, 196.00, 246.94, 293.66}},
        {"guitar-open-d",
         {"D2", "A2", "D3", "F#3", "A3", "D4"},
         {73.42, 110.00, 146.83, 185.00, 220.00, 293.66}},
        {"guitar-open-e",
         {"E2", "B2", "E3", "G#3", "B3", "E4"},
         {82.41, 123.47, 164.81, 207.65, 246.94, 329.63}},
        {"guitar-dadgad",
         {"D2", "A2", "D3", "G3", "A3", "D4"},
         {73.42, 110.00, 146.83, 196.00, 220.00, 293.66}},
        {"guitar-7-string",
         {"B1", "E2", "A2", "D3", "G3", "B3", "E4"},
         {61.74, 82.41, 110.00, 146.83, 196.00, 246.94, 329.63}},
        {"bass-4", {"E1", "A1", "D2", "G2"}, {41.20, 55.00, 73.42, 98.00}},
        {"bass-5", {"B0", "E1", "A1", "D2", "G2"}, {30.87, 41.20, 55.00, 73.42, 98.00}},
        {"bass-6",
         {"B0", "E1", "A1", "D2", "G2", "C3"},
         {30.87, 41.20, 55.00, 73.42, 98.00, 130.81}},
        {"bass-drop-d", {"D1", "A1", "D2", "G2"}, {36.71, 55.00, 73.42, 98.00}},
        {"ukulele", {"G4", "C4", "E4", "A4"}, {392.00, 261.63, 329.63, 440.00}},
        {"ukulele-low-g", {"G3", "C4", "E4", "A4"}, {196.00, 261.63, 329.63, 440.00}},
        {"ukulele-baritone", {"D3", "G3", "B3", "E4"}, {146.83, 196.00, 246.94, 329.63}},
        {"mandolin", {"G3", "D4", "A4", "E5"}, {196.00, 293.66, 440.00, 659.26}},
        {"violin", {"G3", "D4", "A4", "E5"}, {196.00, 293.66, 440.00, 659.26}},
        {"viola", {"C3", "G3", "D4", "A4"}, {130.81, 196.00, 293.66, 440.00}},
        {"cello", {"C2", "G2", "D3", "A3"}, {65.41, 98.00, 146.83, 220.00}},
        {"double-bass", {"E1", "A1", "D2", "G2"}, {41.20, 55.00, 73.42, 98.00}},
        {"banjo-open-g", {"G4", "D3", "G3", "B3", "D4"}, {392.00, 146.83, 196.00, 246.94, 293.66}},
    };
    std::set<std::string> tested;
    for (const BuiltInCase& c : cases) {
        const Tuning tuning = builtInTuning(c.name);
        EXPECT_EQ(tuning.name(), c.name);
        // This has to end the test on a mismatch, because the loop below indexes the targets by
        // the number of expected notes.
        ASSERT_EQ(tuning.strings().size(), c.notes.size()) << c.name;
        const TuningTargets targets = equalTargets(tuning);
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(formatPitchNotation(targets.targets()[i].noteNumber), c.notes[i])
                << c.name << " string " << i;
            EXPECT_NEAR(targets.targets()[i].frequencyHz, c.frequenciesHz[i], kHundredthHz)
                << c.name << " string " << i;
        }
        tested.insert(c.name);
    }
    const auto& names = Tuning::builtInTuningNames();
    // Comparing the sets in both directions ties the table to the library's list: a tuning added
    // there without a row here fails, and so does a row whose name is not listed.
    EXPECT_EQ(tested, std::set<std::string>(names.begin(), names.end()));
}

// The text a built-in tuning is listed with: flats where players write
// them, the short fifth string first on a banjo.
TEST(Tuning, GivesABuiltInTuningsStringsAsPlayersWriteThem)
{
    EXPECT_EQ(Tuning::builtInTuningText("guitar-half-step-down"), "Eb2 Ab2 Db3 Gb3 Bb3 Eb4");
    EXPECT_EQ(Tuning::builtInTuningText("banjo-open-g"), "G4 D3 G3 B3 D4");
    // An unknown name gives an empty text here, where builtIn gives a message.
    EXPECT_EQ(Tuning::builtInTuningText("guitar-standart"), "");
}

TEST(Tuning, RefusesAnUnknownBuiltInName)
{
    const ValueOrMessage<Tuning> tuning = Tuning::builtIn("guitar-standart");
    EXPECT_FALSE(tuning);
    // The search includes the quotation marks, so the message has to quote the name as it was
    // given.
    EXPECT_NE(tuning.message.find("\"guitar-standart\""), std::string::npos) << tuning.message;
    EXPECT_TRUE(isMessageInHouseStyle(tuning.message));
}

// A tie goes to the string of lower pitch, not of lower index. On the banjo the pair is D4 at
// index 4 and G4 at index 0, so picking the first string found at the smallest distance would give
// the wrong answer there.
TEST(Tuning, ReadsAStringExactlyBetweenTwoStringsAsTheLowerAndJustEitherSideAsTheNearer)
{
    // The note names serve the failure output; the indexes choose the strings.
    struct Case {
        const char* tuning;
        const char* lower;
        const char* upper;
        std::size_t lowerIndex;
        std::size_t upperIndex;
    };
    const Case cases[] = {
        {"guitar-standard", "E2", "A2", 0, 1},
        {"guitar-standard", "G3", "B3", 3, 4},
        {"bass-5", "B0", "E1", 0, 1},
        // Re-entrant: the strings are not in order of pitch.
        {"ukulele", "C4", "E4", 1, 2},
        {"banjo-open-g", "D4", "G4", 4, 0},
    };
    for (const Case& c : cases) {
        const TuningTargets targets = equalTargets(builtInTuning(c.tuning));
        const double lowerHz = targets.targets()[c.lowerIndex].frequencyHz;
        const double upperHz = targets.targets()[c.upperIndex].frequencyHz;
        // E2 to A2 is 500 cents, so its half is 250; G3 to B3 is 400, so 200.
        const double halfCents = centsBetween(lowerHz, upperHz) / 2.0;
        // Equal distance in cents means equal frequency ratios, hence the geometric mean: for E2
        // and A2 about 95.21 Hz, where the arithmetic mean would be 96.21.
        const double midwayHz = std::sqrt(lowerHz * upperHz);
        const double hundredthCents = std::exp2(0.01 / 1200.0);
        struct Probe {
            double frequencyHz;
            std::size_t stringIndex;
            double deviationCents;
        };
        // For E2 and A2 the three readings are +250, +249.99 and -249.99 cents: the sign changes
        // when the reading passes to the upper string. The 1e-6 tolerance is far finer than the
        // 0.01 cent step, so the probes cannot be confused.
        const Probe probes[] = {
            {midwayHz, c.lowerIndex, halfCents},
            {midwayHz / hundredthCents, c.lowerIndex, halfCents - 0.01},
            {midwayHz * hundredthCents, c.upperIndex, -(halfCents - 0.01)},
        };
        for (const Probe& probe : probes) {
            const auto nearest = targets.nearestString(probe.frequencyHz);
            ASSERT_TRUE(nearest);
            EXPECT_EQ(nearest->stringIndex, probe.stringIndex)
                << c.tuning << " " << c.lower << "-" << c.upper << " at " << probe.frequencyHz;
            EXPECT_NEAR(nearest->deviationCents, probe.deviationCents, 1e-6)
                << c.tuning << " at " << probe.frequencyHz;
        }
    }
}

TEST(Tuning, ReadsAStringFarOutOfTuneAsThatStringWhileItIsNearest)
{
    struct Case {
        const char* tuning;
        std::size_t stringIndex;
        double deviationCents;
    };
    // The inner strings stay nearest although detuned: A3 in DADGAD, 70 cents flat, is still 130
    // cents above G3. The outer strings have no neighbour on one side, so the lowest bass string
    // reads at -240 cents and the top guitar string a whole octave sharp; the lookup has no
    // largest deviation and does not fold octaves.
    const Case cases[] = {
        {"guitar-standard", 0, -70.0},   {"guitar-standard", 1, -70.0},
        {"guitar-standard", 4, -70.0},   {"guitar-standard", 5, +70.0},
        {"guitar-dadgad", 4, -70.0},     {"bass-4", 0, -240.0},
        {"guitar-standard", 5, +1200.0},
    };
    for (const Case& c : cases) {
        const TuningTargets targets = equalTargets(builtInTuning(c.tuning));
        // Cents turn into a frequency ratio of 2^(cents/1200): +1200 doubles the frequency, and
        // -70 multiplies it by about 0.960.
        const double toneHz =
            targets.targets()[c.stringIndex].frequencyHz * std::exp2(c.deviationCents / 1200.0);
        const auto nearest = targets.nearestString(toneHz);
        ASSERT_TRUE(nearest);
        EXPECT_EQ(nearest->stringIndex, c.stringIndex) << c.tuning << " " << c.deviationCents;
        EXPECT_NEAR(nearest->deviationCents, c.deviationCents, 1e-9) << c.tuning;
        // The reported target is the string's own frequency, not the tone's.
        EXPECT_DOUBLE_EQ(nearest->targetHz, targets.targets()[c.stringIndex].frequencyHz);
    }
    // 130 cents flat of A3 is nearer G3, 70 cents above it.
    const TuningTargets dadgad = equalTargets(builtInTuning("guitar-dadgad"));
    const auto nearest = dadgad.nearestString(220.0 * std::exp2(-130.0 / 1200.0));
    ASSERT_TRUE(nearest);
    // The reading follows the nearest target, not the string that was meant: G3 is index 3, and
    // the detuned A3 would have been 4.
    EXPECT_EQ(nearest->stringIndex, 3u);
    EXPECT_NEAR(nearest->deviationCents, 70.0, 1e-9);
}

TEST(Tuning, ReadsNoStringForAFrequencyThatIsNotPositiveAndFinite)
{
    const TuningTargets targets = equalTargets(builtInTuning("guitar-standard"));
    // -82.41 mirrors the low E2, so a lookup that dropped the sign would find string 0.
    for (double bad : {0.0, -82.41, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(targets.nearestString(bad)) << bad;
    }
}

TEST(Tuning, RaisesEveryStringByTheCapoFrets)
{
    struct Case {
        int frets;
        double lowHz;   // the E2 string
        double highHz;  // the E4 string
    };
    // Two frets raise E2 to F#2 at 92.50 Hz and seven raise it to B2 at 123.47 Hz. No capo, 0, is
    // a valid value, and 7 is the highest one accepted here.
    const Case cases[] = {{0, 82.41, 329.63}, {2, 92.50, 369.99}, {7, 123.47, 493.88}};
    const Tuning standard = builtInTuning("guitar-standard");
    for (const Case& c : cases) {
        const ValueOrMessage<Tuning> capoed = standard.withCapo(c.frets);
        ASSERT_TRUE(capoed) << capoed.message;
        EXPECT_EQ(capoed.value->capoFrets(), c.frets);
        const TuningTargets targets = equalTargets(*capoed.value);
        EXPECT_NEAR(targets.targets().front().frequencyHz, c.lowHz, kHundredthHz) << c.frets;
        EXPECT_NEAR(targets.targets().back().frequencyHz, c.highHz, kHundredthHz) << c.frets;
        // The note number of E2 is 40, and a fret adds one semitone, so a capo at 7 gives 47. The
        // shift shows in the targets and leaves the tuning's own strings alone.
        EXPECT_EQ(targets.targets().front().noteNumber, 40 + c.frets);
        // The strings as written stay as written.
        EXPECT_EQ(capoed.value->strings().front().noteNumber, 40);
        // With the capo at 7 this tone is 123.47 Hz, which without a capo would be nearest A2,
        // string 1. Getting string 0 shows that the lookup works on the raised targets.
        const auto nearest = targets.nearestString(c.lowHz);
        ASSERT_TRUE(nearest);
        EXPECT_EQ(nearest->stringIndex, 0u);
    }
    // 8 is the first fret past the accepted range, and -1 lies just below it.
    for (int frets : {8, -1, 12}) {
        const ValueOrMessage<Tuning> capoed = standard.withCapo(frets);
        EXPECT_FALSE(capoed) << frets;
        EXPECT_NE(capoed.message.find("fret " + std::to_string(frets)), std::string::npos)
            << capoed.message;
        EXPECT_TRUE(isMessageInHouseStyle(capoed.message));
    }
}

TEST(Tuning, TakesACustomTuningWithOffsetsInCents)
{
    // Spaces, tabs and newlines in any number separate the words, also at both ends of the text. A
    // signed number straight after the octave is that string's offset in cents.
    const ValueOrMessage<Tuning> tuning =
        Tuning::fromText("sweetened", "  D2 A2 D3\tG3 B3-2 E4+3.5\n");
    ASSERT_TRUE(tuning) << tuning.message;
    EXPECT_EQ(tuning.value->name(), "sweetened");
    ASSERT_EQ(tuning.value->strings().size(), 6u);
    EXPECT_EQ(tuning.value->strings()[4].offsetCents, -2.0);
    EXPECT_EQ(tuning.value->strings()[5].offsetCents, 3.5);
    // A word without an offset gets zero.
    EXPECT_EQ(tuning.value->strings()[0].offsetCents, 0.0);

    const TuningTargets targets = equalTargets(*tuning.value);
    EXPECT_NEAR(targets.targets()[0].frequencyHz, 73.42, kHundredthHz);
    // B3 less two cents: 246.94 * 2^(-2/1200) = 246.66. E4 plus 3.5 cents comes to 330.29 in the
    // same way.
    EXPECT_NEAR(targets.targets()[4].frequencyHz, 246.66, kHundredthHz);
    EXPECT_NEAR(targets.targets()[5].frequencyHz, 330.29, kHundredthHz);
    // An equal-tempered B3 is two cents sharp of that string.
    const auto nearest = targets.nearestString(246.94165);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->stringIndex, 4u);
    // The tolerance of 0.001 cents is why the tone above is given to five decimals: rounded to
    // 246.94 it would be off by about 0.012 cents.
    EXPECT_NEAR(nearest->deviationCents, 2.0, 0.001);

    // In B-1-2 the first minus belongs to the octave, -1, and the second starts the offset of -2
    // cents. C0+100 and E2-100 sit exactly on the limit of 100 cents, which is still accepted.
    const ValueOrMessage<Tuning> low = Tuning::fromText("low", "B-1-2 C0+100 E2-100");
    ASSERT_TRUE(low) << low.message;
    EXPECT_EQ(low.value->strings()[0].noteNumber, 11);
    EXPECT_EQ(low.value->strings()[0].offsetCents, -2.0);
    EXPECT_EQ(low.value->strings()[1].offsetCents, 100.0);
}

TEST(Tuning, RefusesMalformedCustomTextNamingTheBadWord)
{
    struct Case {
        const char* text;
        const char* badWord;  // quoted in the message; empty when there is none
        const char* reason;
    };
    // A comma does not separate words, so A2,D3 is quoted whole. The text nan is refused although
    // the standard number parsers read it as a value. E2-100.5 goes just past the limit that
    // E2-100 meets, and the last row has more strings than the 16 its message names.
    const Case cases[] = {
        {"D2 A2 X3", "X3", "letter from A to G"},
        {"D2 A", "A", "no octave"},
        {"d2 A2", "d2", "letter from A to G"},
        {"E2 A2 D3 E99", "E99", "octave outside"},
        {"E2+", "E2+", "not a number of cents"},
        {"E2+x", "E2+x", "not a number of cents"},
        {"E2-2c", "E2-2c", "not a number of cents"},
        {"E2+-2", "E2+-2", "not a number of cents"},
        {"E2+nan", "E2+nan", "not a number of cents"},
        {"E2*3", "E2*3", "signed offset"},
        {"E2 A2,D3", "A2,D3", "signed offset"},
        {"E2+200", "E2+200", "beyond 100 cents"},
        {"E2-100.5", "E2-100.5", "beyond 100 cents"},
        {"", "", "no strings"},
        {" \t\n", "", "no strings"},
        {"E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2 E2", "", "more than 16"},
    };
    for (const Case& c : cases) {
        const ValueOrMessage<Tuning> tuning = Tuning::fromText("custom", c.text);
        ASSERT_FALSE(tuning) << "\"" << c.text << "\" was taken";
        // The rows about the text as a whole have no single word to blame, so the quoting check is
        // skipped for them.
        if (*c.badWord != '\0') {
            // The quotation marks keep a short word from matching by accident: a bare A would also
            // be found in a phrase such as "from A to G".
            EXPECT_NE(tuning.message.find("\"" + std::string(c.badWord) + "\""), std::string::npos)
                << tuning.message;
        }
        EXPECT_NE(tuning.message.find(c.reason), std::string::npos)
            << "\"" << c.text << "\": " << tuning.message;
        EXPECT_TRUE(isMessageInHouseStyle(tuning.message));
    }
}

}  // namespace
}  // namespace tuner
