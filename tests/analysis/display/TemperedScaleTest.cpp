// The notes of a temperament against the reference pitch: targets, the
// nearest note of the chromatic case, and a tuning's strings in a
// temperament.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MessageStyle.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/TemperedScale.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace tuner {
namespace {

constexpr double kHundredthHz = 0.0051;

// Both results are dereferenced unchecked, so the name must be one that builtIn knows and the key
// a pitch class from 0 to 11. With the default key the temperament is counted from C.
Temperament builtInTemperament(const char* name, int keyPitchClass = 0)
{
    return *Temperament::builtIn(name).value->onKey(keyPitchClass).value;
}

// ASSERT_TRUE needs a function returning void, so a refused build is recorded with EXPECT_TRUE and
// the caller gets a scale on the default temperament instead, which lets the rest of the test run.
TemperedScale scaleOf(const Temperament& temperament, float referenceHz = 440.0f)
{
    ValueOrMessage<TemperedScale> scale = TemperedScale::build(temperament, referenceHz);
    EXPECT_TRUE(scale) << scale.message;
    return scale ? *scale.value : *TemperedScale::build(Temperament()).value;
}

// The notation must parse, since the result is dereferenced unchecked.
int note(const char* notation)
{
    return *parsePitchNotation(notation).value;
}

// Just intonation puts E 386.31 cents above C instead of 400, so the target lies 13.69 cents under
// the equal-tempered 329.63 Hz. A tone above its target has a positive deviation, hence +13.7.
TEST(TemperedScaleNote, ReadsAnEqualTemperedE4AsE4SharpInJustIntonationOnC)
{
    const TemperedScale just = scaleOf(builtInTemperament("just"));
    EXPECT_NEAR(just.noteFrequencyHz(note("E4")), 327.03, kHundredthHz);
    // The key's note sounds as in equal temperament; A is a 5/3 above it.
    EXPECT_NEAR(just.noteFrequencyHz(note("C4")), 261.63, kHundredthHz);
    // 261.63 * 5/3 = 436.04: the 440 Hz reference fixes the key's note through equal temperament,
    // and A4 itself moves off 440 when the key is C.
    EXPECT_NEAR(just.noteFrequencyHz(note("A4")), 436.04, kHundredthHz);
    const auto nearest = just.nearestNote(329.63);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(formatPitchNotation(nearest->noteNumber), "E4");
    EXPECT_NEAR(nearest->targetHz, 327.03, kHundredthHz);
    EXPECT_NEAR(nearest->deviationCents, 13.7, 0.05);
}

TEST(TemperedScaleNote, NamesTheNearestNoteOfTheTemperamentWithItsDeviation)
{
    struct Case {
        const char* temperament;
        int key;
        float referenceHz;
        double frequencyHz;
        const char* note;
        double targetHz;
        double deviationCents;
    };
    // The 480 Hz row sits close to a boundary: G4 is 427.63 Hz and G#4 about 453.06 Hz, so 440 Hz
    // is 49.36 cents above one and 50.64 below the other. The B0 row expects 0.13 cents, not 0,
    // because 30.87 is itself rounded up from about 30.868 Hz.
    const Case cases[] = {
        {"equal", 0, 440.0f, 445.0, "A4", 440.00, 19.56},
        {"equal", 0, 440.0f, 30.87, "B0", 30.87, 0.13},
        {"equal", 0, 432.0f, 440.0, "A4", 432.00, 31.77},
        {"equal", 0, 480.0f, 440.0, "G4", 427.63, 49.36},
        // Just on D: A is the pure fifth 3/2 above an equal-tempered D4.
        {"just", 2, 440.0f, 440.0, "A4", 440.50, -1.96},
        {"meantone", 0, 440.0f, 277.18, "C#4", 273.37, 23.93},
        {"pythagorean", 0, 440.0f, 82.41, "E2", 82.78, -7.75},
    };
    for (const Case& c : cases) {
        const TemperedScale scale =
            scaleOf(builtInTemperament(c.temperament, c.key), c.referenceHz);
        const auto nearest = scale.nearestNote(c.frequencyHz);
        ASSERT_TRUE(nearest);
        EXPECT_EQ(formatPitchNotation(nearest->noteNumber), c.note)
            << c.temperament << " at " << c.frequencyHz;
        EXPECT_NEAR(nearest->targetHz, c.targetHz, kHundredthHz) << c.temperament;
        EXPECT_NEAR(nearest->deviationCents, c.deviationCents, 0.01)
            << c.temperament << " at " << c.frequencyHz;
    }
}

// At an equal distance in cents the lower note wins. The two probes a hundredth of a cent to
// either side show that the switch happens at the midpoint and not merely near it.
TEST(TemperedScaleNote, ReadsAToneMidwayBetweenTwoNotesAsTheLowerAndJustEitherSideAsTheNearer)
{
    // In meantone C#4 is only 76 cents above C4.
    const TemperedScale meantone = scaleOf(builtInTemperament("meantone"));
    const double lowerHz = meantone.noteFrequencyHz(note("C4"));
    const double upperHz = meantone.noteFrequencyHz(note("C#4"));
    // The geometric mean is the midpoint in cents, because cents are logarithmic; the arithmetic
    // mean would lie slightly above it.
    const double midwayHz = std::sqrt(lowerHz * upperHz);
    // An octave is 1200 cents, so 600 times the log2 of the ratio is half the interval: about
    // 38.02 of the 76.05 cents.
    const double halfCents = 600.0 * std::log2(upperHz / lowerHz);
    EXPECT_NEAR(halfCents, 76.05 / 2.0, 0.01);
    const double hundredthCents = std::exp2(0.01 / 1200.0);
    const auto midway = meantone.nearestNote(midwayHz);
    const auto below = meantone.nearestNote(midwayHz / hundredthCents);
    const auto above = meantone.nearestNote(midwayHz * hundredthCents);
    ASSERT_TRUE(midway && below && above);
    EXPECT_EQ(midway->noteNumber, note("C4"));
    EXPECT_NEAR(midway->deviationCents, halfCents, 1e-6);
    EXPECT_EQ(below->noteNumber, note("C4"));
    EXPECT_EQ(above->noteNumber, note("C#4"));
    // Past the midpoint the reading is taken from C#4, so the sign flips: about -38.01 cents.
    EXPECT_NEAR(above->deviationCents, -(halfCents - 0.01), 1e-6);
}

TEST(TemperedScaleNote, FindsANoteMovedPastItsEqualTemperedNeighbours)
{
    // C# moved 180 cents up lies 20 cents below Eb: a tone at 285 cents
    // above C is 5 cents sharp of it, nearer than Eb or D.
    Temperament::DegreeOffsetsCents offsets{};
    // C# goes from 100 to 280 cents above C, past D at 200, while the zeroed degrees stay on their
    // equal-tempered steps. The tone at 285 rounds to Eb in equal temperament, two note numbers
    // away from the right answer, so checking just the adjacent notes would miss it.
    offsets[1] = 180.0;
    const TemperedScale scale = scaleOf(*Temperament::fromDegreeOffsets("odd", offsets).value);
    // Taking C4 from the scale, not from a rounded figure, is what permits the 1e-9 tolerance
    // below.
    const double cHz = scale.noteFrequencyHz(note("C4"));
    const auto nearest = scale.nearestNote(cHz * std::exp2(285.0 / 1200.0));
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->noteNumber, note("C#4"));
    EXPECT_NEAR(nearest->deviationCents, 5.0, 1e-9);
}

TEST(TemperedScaleNote, ReadsNoNoteForAFrequencyThatIsNotPositiveAndFinite)
{
    const TemperedScale scale = scaleOf(Temperament());
    // NaN compares false with every number, so a plain test for zero or less would let it through.
    for (double bad : {0.0, -440.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(scale.nearestNote(bad)) << bad;
    }
    // The smallest and largest doubles still name a note.
    EXPECT_TRUE(scale.nearestNote(std::numeric_limits<double>::denorm_min()));
    // This is about 1015 octaves above A4, so the note number runs to roughly 12250, far outside
    // the 0 to 127 of MIDI. The lookup must not depend on a table limited to playable notes.
    EXPECT_TRUE(scale.nearestNote(std::numeric_limits<double>::max()));
}

TEST(TemperedScaleNote, RefusesAReferenceOutside400To480Hz)
{
    // Both ends of the range are accepted.
    for (float referenceHz : {400.0f, 415.0f, 466.0f, 480.0f})
        EXPECT_TRUE(TemperedScale::build(Temperament(), referenceHz)) << referenceHz;
    for (float referenceHz : {399.9f, 480.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const ValueOrMessage<TemperedScale> scale =
            TemperedScale::build(Temperament(), referenceHz);
        EXPECT_FALSE(scale) << referenceHz;
        EXPECT_NE(scale.message.find("Reference pitch"), std::string::npos) << scale.message;
        EXPECT_TRUE(isMessageInHouseStyle(scale.message));
        // The violin tuning and the default temperament are valid, so the refusal below can come
        // from the reference alone: the range holds for targets as well as for scales.
        const Tuning tuning = *Tuning::builtIn("violin").value;
        EXPECT_FALSE(TuningTargets::build(tuning, Temperament(), referenceHz)) << referenceHz;
    }
}

TEST(TuningTargets, PutsEachStringOnItsNoteInTheTemperamentPlusItsOwnOffset)
{
    const Tuning standard = *Tuning::builtIn("guitar-standard").value;
    struct Case {
        const char* what;
        Tuning tuning;
        Temperament temperament;
        float referenceHz;
        std::size_t stringIndex;
        double targetHz;
    };
    // String indexes follow the tuning from the low E2 at 0 to E4 at 5. B3 on E is a pure fifth
    // over E3, 164.81 * 3/2 = 247.22, against 246.94 in equal temperament. A2 is two octaves under
    // the reference, 432 / 4 = 108.
    const Case cases[] = {
        // E a pure major third 5/4 above an equal-tempered C.
        {"just on C, E4", standard, builtInTemperament("just"), 440.0f, 5, 327.03},
        {"just on C, E2", standard, builtInTemperament("just"), 440.0f, 0, 81.76},
        // Under a capo at 2 the low string is F#2, 45/32 above C2.
        {"just on C, capo 2", *standard.withCapo(2).value, builtInTemperament("just"), 440.0f, 0,
         91.98},
        // On E the E strings keep their equal-tempered pitch.
        {"just on E, E2", standard, builtInTemperament("just", 4), 440.0f, 0, 82.41},
        {"just on E, B3", standard, builtInTemperament("just", 4), 440.0f, 4, 247.22},
        {"equal at 432 Hz, A2", standard, Temperament(), 432.0f, 1, 108.00},
        {"equal, B3 two cents flat", *Tuning::fromText("t", "E2 A2 D3 G3 B3-2 E4").value,
         Temperament(), 440.0f, 4, 246.66},
    };
    for (const Case& c : cases) {
        const ValueOrMessage<TuningTargets> targets =
            TuningTargets::build(c.tuning, c.temperament, c.referenceHz);
        ASSERT_TRUE(targets) << targets.message;
        const StringTarget& target = targets.value->targets()[c.stringIndex];
        // The target is compared loosely with the rounded figure, but the lookup below gets the
        // unrounded target back and so must read zero to 1e-9.
        EXPECT_NEAR(target.frequencyHz, c.targetHz, kHundredthHz) << c.what;
        // A tone on the target reads as that string, in tune.
        const auto nearest = targets.value->nearestString(target.frequencyHz);
        ASSERT_TRUE(nearest);
        EXPECT_EQ(nearest->stringIndex, c.stringIndex) << c.what;
        EXPECT_NEAR(nearest->deviationCents, 0.0, 1e-9) << c.what;
    }
}

// The string lookup must agree with the note lookup on the same tone: E4 is string 5, and its
// target moves down with the temperament while the tone stays at 329.63 Hz.
TEST(TuningTargets, ReadsAnEqualTemperedE4AsTheTopStringSharpInJustIntonationOnC)
{
    const ValueOrMessage<TuningTargets> targets = TuningTargets::build(
        *Tuning::builtIn("guitar-standard").value, builtInTemperament("just"), 440.0f);
    ASSERT_TRUE(targets) << targets.message;
    const auto nearest = targets.value->nearestString(329.63);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->stringIndex, 5u);
    EXPECT_NEAR(nearest->targetHz, 327.03, kHundredthHz);
    EXPECT_NEAR(nearest->deviationCents, 13.7, 0.05);
}

}  // namespace
}  // namespace tuner
