// The instrument choice as parameters and ports carry it, and the naming of
// a frequency by the instrument a choice or a definition builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tuner/analysis/display/Instrument.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
namespace {

// Follows an instrument choice from its names and its packed 32-bit word to the instrument built
// from it, and then to the note or string that instrument gives for a frequency. Packing and
// clamping must agree, so that whatever word arrives unpacks to a choice in range.
// Instrument::build returns a value or a message, and the value may be used only after checking
// which it is. The naming cases compare the reading's text, string, deviation and target pitch
// with one another.
TEST(InstrumentChoice, NamesAndIndicesAgreeBothWays)
{
    EXPECT_EQ(tuningChoiceName(kChromaticTuningIndex), "chromatic");
    for (int i = 0; i < kTuningChoiceCount; ++i)
        EXPECT_EQ(tuningChoiceIndex(tuningChoiceName(i)), i);
    for (int i = 0; i < kTemperamentChoiceCount; ++i)
        EXPECT_EQ(temperamentChoiceIndex(temperamentChoiceName(i)), i);
    // Lookups that fail answer in kind: an index past the end gives an empty name, and an unknown
    // name gives -1.
    EXPECT_EQ(tuningChoiceName(kTuningChoiceCount), "");
    EXPECT_EQ(tuningChoiceIndex("guitar"), -1);
    EXPECT_EQ(temperamentChoiceIndex("Equal"), -1) << "names are taken as written";
    EXPECT_STREQ(displayModeName(TunerDisplayMode::NeedleAndStrobe), "Needle and strobe");
}

TEST(InstrumentChoice, PacksEveryFieldIntoOneWordAndClampsWhatIsOutOfRange)
{
    // Each field holds its highest value, so a field packed too narrowly or overlapping its
    // neighbour would change the word read back.
    const InstrumentChoice last{kTuningChoiceCount - 1,      kHighestCapoFret,
                                kTemperamentChoiceCount - 1, 11,
                                TunerDisplayMode::Strobe,    StrumMode::On};
    EXPECT_EQ(unpackInstrumentChoice(packInstrumentChoice(last)), last);
    EXPECT_EQ(unpackInstrumentChoice(packInstrumentChoice(InstrumentChoice{})), InstrumentChoice{});

    // Fields are out of range on both sides and go to the nearer end: tuning 99 to the last one,
    // capo -3 to 0, key 12 to 11 and strum -1 to Off.
    const InstrumentChoice wild{99, -3, 40, 12, TunerDisplayMode(7), StrumMode(-1)};
    const InstrumentChoice clamped{kTuningChoiceCount - 1,      0,
                                   kTemperamentChoiceCount - 1, 11,
                                   TunerDisplayMode::Strobe,    StrumMode::Off};
    EXPECT_EQ(clampedChoice(wild), clamped);
    // Values must be brought into range before they are packed, or the set high bits of a negative
    // capo could spill into other fields.
    EXPECT_EQ(unpackInstrumentChoice(packInstrumentChoice(wild)), clamped);
    EXPECT_EQ(unpackInstrumentChoice(0xffffffffu), last) << "any word unpacks into range";
}

struct NamingCase {
    const char* what;
    // Given in the order tuning, capo, temperament, key; members left out keep their defaults, so
    // {} is the chromatic equal choice.
    InstrumentChoice choice;
    double frequencyHz;
    const char* noteText;
    // Strings are numbered from the highest, so the low E is 6; 0 means that no string applies, as
    // in the chromatic tuning.
    int stringNumber;
    double deviationCents;
};

class InstrumentNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(InstrumentNaming, NamesTheNearestNoteOrString)
{
    const NamingCase& c = GetParam();
    const ValueOrMessage<Instrument> instrument =
        Instrument::build(InstrumentDefinition::fromChoice(c.choice));
    // Stops before the value is dereferenced when the build gave a message instead.
    ASSERT_TRUE(instrument) << instrument.message;
    InstrumentReading reading;
    ASSERT_TRUE(instrument.value->name(c.frequencyHz, reading));
    EXPECT_STREQ(reading.noteText, c.noteText);
    EXPECT_EQ(reading.stringNumber, c.stringNumber);
    EXPECT_NEAR(reading.deviationCents, c.deviationCents, 0.05);
    // Recomputes the deviation from the target pitch, so a reading whose target and deviation
    // contradict each other fails even if one of them is right.
    EXPECT_NEAR(1200.0 * std::log2(c.frequencyHz / reading.targetHz), c.deviationCents, 0.05);
}

constexpr int kGuitarStandard = 1;

// A pure third is 386.3 cents, 13.7 below the equal one, so an equal E4 reads +13.7 with C as key
// and 0 with E as key. 105.6 Hz is 70.7 cents below A2 and nearer to G#2, but a tuning with
// strings names the nearest string, hence still A2.
INSTANTIATE_TEST_SUITE_P(
    Choices, InstrumentNaming,
    ::testing::Values(
        NamingCase{"chromatic equal", {}, 82.4069, "E2", 0, 0.0},
        NamingCase{"chromatic just on C: E is a pure third", {0, 0, 1, 0}, 329.63, "E4", 0, 13.7},
        NamingCase{"just on E: E keeps its equal pitch", {0, 0, 1, 4}, 329.63, "E4", 0, 0.0},
        NamingCase{"the low E string", {kGuitarStandard}, 82.4069, "E2", 6, 0.0},
        NamingCase{
            "70 cents flat stays the A string", {kGuitarStandard}, 110.0 * 0.960, "A2", 5, -70.7},
        NamingCase{"the high E string", {kGuitarStandard}, 329.6276 * 1.01, "E4", 1, 17.2},
        NamingCase{
            "capo 2 raises the low string to F#2", {kGuitarStandard, 2}, 92.4986, "F#2", 6, 0.0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(InstrumentNaming, NothingIsNamedForFrequenciesWithoutAPitch)
{
    const Instrument chromatic = *Instrument::build(InstrumentDefinition{}).value;
    InstrumentReading reading;
    // Set once before the loop, so the single check after it covers all four refusals.
    reading.noteNumber = 7;
    for (const double frequencyHz : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(chromatic.name(frequencyHz, reading)) << frequencyHz;
    EXPECT_EQ(reading.noteNumber, 7) << "left alone";
    EXPECT_EQ(chromatic.tuningName(), "chromatic");
    EXPECT_FALSE(Instrument::build(InstrumentDefinition{}, 300.0f)) << "reference out of range";
}

TEST(PitchNotation, WritesWithoutAllocatingWhatFormatGives)
{
    for (const int note : {-13, 0, 28, 40, 60, 66, 69, 127}) {
        char text[8];
        writePitchNotation(note, text, sizeof text);
        EXPECT_EQ(formatPitchNotation(note), text);
    }
    // Filled with x so that the terminator must come from the call. Two bytes hold one character
    // and the terminator, which cuts "E2" to "E".
    char small[2] = {'x', 'x'};
    writePitchNotation(40, small, sizeof small);
    EXPECT_STREQ(small, "E") << "cut, always terminated";
}

}  // namespace
}  // namespace tuner
