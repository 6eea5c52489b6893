// tuner-precise.so as a host sees it: its own identity beside tuner.so, the
// "Reference" parameter and the instrument's parameters (Tuning, Capo,
// Temperament, Key, Display, Strum), bit-exact pass-through; and, from the
// inside, that the reference and the instrument reach the readout, that a
// strum through processReplacing reads as its strings, and that the
// editor's choices reach the host as automation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "TunerPluginFixture.hpp"
#include "strum/BuiltInStrums.hpp"
#include "tuner/analysis/display/TunerAnalysis.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/effect/InstrumentParameters.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"

namespace {

using namespace vst2;
using tunertest::HostText;
using vst2test::dispatch;
using vst2test::testHost;
using vst2test::testHostCallback;

// Tests the precise tuner from two sides. The PrecisePlugin tests load the built library and use
// nothing but its AEffect record: opcodes, parameter calls and audio blocks. The others construct
// the effect in this process, drive it through the same record and then look at its analysis, core
// and settings. Parameter 0 is the reference pitch, and 1 to 6 are the instrument's, described by
// one table that a parameterized suite runs through. The settings tests go the opposite way, from
// a choice inside the effect to the calls the host receives, which a recording callback keeps in a
// shared list.
constexpr int kTextBytes = tuner::InstrumentParameters::kTextBytes;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Each of the instrument's parameters as a host sees it: its index, its
// name, and for each of its steps (step k is the host's k / (n - 1)) the
// display and another text that selects it (a command-line name, a flat).
struct InstrumentStep {
    const char* display;
    const char* otherText;
};

struct InstrumentParameterCase {
    int32_t index;
    const char* name;
    // The position in this vector is the step number and its size sets the spacing of the host
    // values, so an entry added or moved changes what every later one stands for.
    std::vector<InstrumentStep> steps;
};

void PrintTo(const InstrumentParameterCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows have to follow the plugin's own step order, since a row's position is the only link to
// its value. "3 frets" is the fourth of eight capo rows, so step 3, and is expected at 3/7;
// "Ukulele" is step 15 of 24 tunings and is expected at 15/23.
const InstrumentParameterCase kInstrumentParameters[] = {
    {1,
     "Tuning",
     {
         {"Chromatic", "chromatic"},
         {"Guitar standard", "guitar-standard"},
         {"Guitar drop D", "guitar-drop-d"},
         {"Guitar half step down", "guitar-half-step-down"},
         {"Guitar full step down", "guitar-full-step-down"},
         {"Guitar drop C", "guitar-drop-c"},
         {"Guitar open G", "guitar-open-g"},
         {"Guitar open D", "guitar-open-d"},
         {"Guitar open E", "guitar-open-e"},
         {"Guitar DADGAD", "guitar-dadgad"},
         {"Guitar 7-string", "guitar-7-string"},
         {"Bass 4-string", "bass-4"},
         {"Bass 5-string", "bass-5"},
         {"Bass 6-string", "bass-6"},
         {"Bass drop D", "bass-drop-d"},
         {"Ukulele", "ukulele"},
         {"Ukulele low G", "ukulele-low-g"},
         {"Ukulele baritone", "ukulele-baritone"},
         {"Mandolin", "mandolin"},
         {"Violin", "violin"},
         {"Viola", "viola"},
         {"Cello", "cello"},
         {"Double bass", "double-bass"},
         {"Banjo open G", "banjo-open-g"},
     }},
    {2,
     "Capo",
     {
         {"None", "0"},
         {"1 fret", "1"},
         {"2 frets", "2 fret"},
         {"3 frets", "3"},
         {"4 frets", "4 frets"},
         {"5 frets", "5"},
         {"6 frets", "6"},
         {"7 frets", "7"},
     }},
    {3,
     "Temperament",
     {
         {"Equal", "equal"},
         {"Just intonation", "just"},
         {"Pythagorean", "pythagorean"},
         {"Meantone", "meantone"},
         {"Werckmeister III", "werckmeister3"},
         {"Kirnberger III", "kirnberger3"},
         {"Vallotti", "vallotti"},
         {"Young", "young"},
     }},
    {4,
     "Key",
     {
         {"C", "c"},
         {"C#", "Db"},
         {"D", "d"},
         {"D#", "Eb"},
         {"E", "e"},
         {"F", "f"},
         {"F#", "Gb"},
         {"G", "g"},
         {"G#", "Ab"},
         {"A", "a"},
         {"A#", "Bb"},
         {"B", "b"},
     }},
    {5,
     "Display",
     {
         {"Needle and strobe", "needle-and-strobe"},
         {"Needle", "needle"},
         {"Strobe", "STROBE"},
     }},
    {6,
     "Strum",
     {
         {"Off", "off"},
         {"On", "ON"},
     }},
};

float valueOfStep(const InstrumentParameterCase& c, size_t step)
{
    // Dividing by one less than the count puts the first step on 0 and the last on exactly 1. It
    // needs at least two steps; the shortest list, Strum, has two and gives 0 and 1.
    return static_cast<float>(step) / static_cast<float>(c.steps.size() - 1);
}

vst2test::PluginLibrary& preciseLibrary()
{
    // Loaded at the first call and kept until the process ends, so the tests share one library
    // while each creates an effect of its own.
    static vst2test::PluginLibrary library(TUNER_PRECISE_PLUGIN_PATH);
    return library;
}

class PrecisePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's record is cleared before the effect exists, so that what creation asks of the
        // host is counted for this test alone.
        testHost().reset();
        ASSERT_TRUE(preciseLibrary().isLoaded()) << preciseLibrary().getError();
        effect = preciseLibrary().create(testHostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and the effect is still
        // null if the library did not load or refused to create one.
        if (effect != nullptr) {
            EXPECT_EQ(dispatch(effect, effClose), 1);
        }
    }
    std::string display()
    {
        // The reference has to fit the interface's own short buffer, so this helper is stricter
        // than textOf, which offers kTextBytes.
        HostText<kVstMaxParamStrLen> text;
        dispatch(effect, effGetParamDisplay, 0, 0, text.data());
        EXPECT_TRUE(text.guardsIntact());
        return text.text();
    }
    // The instrument's parameters write titles longer than the interface's
    // eight bytes, within the buffers hosts give.
    std::string textOf(int32_t opcode, int32_t index)
    {
        HostText<kTextBytes> text;
        dispatch(effect, opcode, index, 0, text.data());
        EXPECT_TRUE(text.guardsIntact()) << "parameter " << index;
        return text.text();
    }
    intptr_t takeText(int32_t index, std::string text)
    {
        // The text is taken by value because the opcode wants a writable pointer: the plugin gets
        // the copy's bytes, never those of a literal.
        return dispatch(effect, effString2Parameter, index, 0, text.data());
    }

    AEffect* effect = nullptr;
};

TEST_F(PrecisePlugin, IsAnEffectOfItsOwnBesideTheTuner)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    // The reference and the six parameters of the instrument.
    EXPECT_EQ(effect->numParams, 7);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    // Bit 0 says that the effect has an editor, bit 4 that it can process with processReplacing.
    EXPECT_EQ(effect->flags, 0x11);
    // Hosts recognize an effect in a saved project by this number, so it has to stay as it is and
    // differ from the other tuner's.
    EXPECT_EQ(effect->uniqueID, 0x67747570);  // not the tuner's 0x6774756E
    HostText<kVstMaxEffectNameLen> name;
    EXPECT_EQ(dispatch(effect, effGetEffectName, 0, 0, name.data()), 1);
    EXPECT_EQ(name.text(), "Tuner Precise");
    HostText<kVstMaxVendorStrLen> vendor;
    dispatch(effect, effGetVendorString, 0, 0, vendor.data());
    EXPECT_EQ(vendor.text(), "ZUB s/w");
}

TEST_F(PrecisePlugin, ReferenceMapsTheHostsRangeOntoFourHundredToFourHundredEightyHertz)
{
    HostText<32> name;
    dispatch(effect, effGetParamName, 0, 0, name.data());
    EXPECT_EQ(name.text(), "Reference");
    HostText<kVstMaxParamStrLen> label;
    dispatch(effect, effGetParamLabel, 0, 0, label.data());
    EXPECT_EQ(label.text(), "Hz");
    EXPECT_EQ(dispatch(effect, effCanBeAutomated, 0), 1);

    // The default of 440 Hz lies in the middle of 400 to 480 Hz, hence one half.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
    EXPECT_EQ(display(), "440.0");
    struct Case {
        float value;
        float stored;
        const char* shown;
    };
    // The pitch is 400 + 80 * value, so 0.525 gives 442. The cases run on one effect and the order
    // matters: not-a-number leaves what the case before it stored, 1.0.
    const Case cases[] = {
        {0.0f, 0.0f, "400.0"},
        {1.0f, 1.0f, "480.0"},
        {0.25f, 0.25f, "420.0"},
        {0.525f, 0.525f, "442.0"},
        {-3.0f, 0.0f, "400.0"},
        {7.0f, 1.0f, "480.0"},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, "480.0"},  // ignored
    };
    for (const Case& c : cases) {
        effect->setParameter(effect, 0, c.value);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), c.stored) << c.value;
        EXPECT_EQ(display(), c.shown) << c.value;
    }
    // The last index is 6, so 7 is the first one past the end; writing to it is harmless and
    // reading it gives 0.
    effect->setParameter(effect, 7, 0.3f);  // no eighth parameter
    EXPECT_EQ(effect->getParameter(effect, 7), 0.0f);
}

TEST_F(PrecisePlugin, TakesTheReferenceAsText)
{
    struct Case {
        const char* text;
        intptr_t taken;
        const char* shown;
    };
    // Each refused text has to leave the 415.3 taken before it. Text out of range is refused, not
    // moved to the nearest end as setParameter does: "399" changes nothing, while the value -3
    // gives 400. The unit may follow the number, other letters may not.
    const Case cases[] = {
        {"442", 1, "442.0"}, {"415.3 Hz", 1, "415.3"}, {"399", 0, "415.3"},
        {"481", 0, "415.3"}, {"abc", 0, "415.3"},      {"440x", 0, "415.3"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect, effString2Parameter, 0, 0, text.data()), c.taken) << c.text;
        EXPECT_EQ(display(), c.shown) << c.text;
    }
}

TEST_F(PrecisePlugin, NamesEveryParameterForAHostsGenericView)
{
    // The position is the parameter's index, which hosts use to store values and automation, so a
    // new name belongs at the end.
    const char* const names[] = {"Reference", "Tuning",  "Capo", "Temperament",
                                 "Key",       "Display", "Strum"};
    for (int32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(textOf(effGetParamName, index), names[index]);
        EXPECT_EQ(dispatch(effect, effCanBeAutomated, index), 1) << index;
    }
    for (int32_t index = 1; index < 7; ++index) {
        HostText<kVstMaxParamStrLen> label;
        dispatch(effect, effGetParamLabel, index, 0, label.data());
        EXPECT_EQ(label.text(), "") << "parameter " << index;
    }
    for (int32_t index : {7, -1, 1000}) {
        EXPECT_EQ(dispatch(effect, effCanBeAutomated, index), 0) << index;
        for (int32_t opcode : {effGetParamName, effGetParamDisplay}) {
            // A fresh buffer for each opcode, so that bytes left by one answer cannot hide or
            // imitate the next.
            HostText<kTextBytes> text;
            dispatch(effect, opcode, index, 0, text.data());
            EXPECT_TRUE(text.untouched()) << "no parameter " << index << " answers " << opcode;
        }
    }
}

// Takes the loaded effect from PrecisePlugin and the table row from WithParamInterface.
// TestWithParam would not do here: it derives from Test as well, and the fixture would then have
// that base twice.
class PreciseInstrumentParameter : public PrecisePlugin,
                                   public ::testing::WithParamInterface<InstrumentParameterCase> {};

TEST_P(PreciseInstrumentParameter, StartsAtItsFirstStep)
{
    const InstrumentParameterCase& c = GetParam();
    EXPECT_EQ(effect->getParameter(effect, c.index), 0.0f);
    EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps.front().display);
}

TEST_P(PreciseInstrumentParameter, ShowsEachStepAndAnswersItsExactValue)
{
    const InstrumentParameterCase& c = GetParam();
    // Backwards, so that every step is a change.
    for (size_t step = c.steps.size(); step-- > 0;) {
        const float value = valueOfStep(c, step);
        effect->setParameter(effect, c.index, value);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), value) << c.steps[step].display;
        EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps[step].display) << "step " << step;
    }
}

TEST_P(PreciseInstrumentParameter, TakesAnyValueToTheNearestStep)
{
    const InstrumentParameterCase& c = GetParam();
    const size_t last = c.steps.size() - 1;
    const float stepWidth = 1.0f / static_cast<float>(last);
    for (size_t step = 0; step + 1 < c.steps.size(); ++step) {
        // Tries both sides of the border between two steps but not the border itself, where float
        // rounding could decide. For the capo a step is 1/7 wide: from 2 frets, 0.45 of it leads
        // to 2.45 steps, still 2, and 0.55 of it to 2.55 steps, which is 3.
        effect->setParameter(effect, c.index, valueOfStep(c, step) + 0.45f * stepWidth);
        EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps[step].display)
            << "just above " << step;
        effect->setParameter(effect, c.index, valueOfStep(c, step) + 0.55f * stepWidth);
        EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps[step + 1].display)
            << "nearer to " << step + 1;
    }
    struct Case {
        float value;
        size_t step;
    };
    // Positive infinity has to stay last: it leaves the parameter on its last step, and the check
    // after the loop expects not-a-number to leave that 1.0 alone.
    const Case ends[] = {{-0.5f, 0}, {1.5f, last}, {-kInfinity, 0}, {kInfinity, last}};
    for (const Case& end : ends) {
        effect->setParameter(effect, c.index, end.value);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), valueOfStep(c, end.step))
            << end.value;
        EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps[end.step].display) << end.value;
    }
    effect->setParameter(effect, c.index, kNaN);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), 1.0f) << "not a number is ignored";
}

TEST_P(PreciseInstrumentParameter, TakesItsDisplaysAndNamesAsText)
{
    const InstrumentParameterCase& c = GetParam();
    for (size_t step = c.steps.size(); step-- > 0;) {
        // Moves the parameter away from the step under test, to the last step when that is the
        // first and to the first otherwise. Without this a text that was accepted but not applied
        // could pass unnoticed.
        effect->setParameter(effect, c.index, step == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(takeText(c.index, c.steps[step].display), 1) << c.steps[step].display;
        EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), valueOfStep(c, step));
        // Moved away again, because the display text has just put the parameter on the very step
        // that the second text should select.
        effect->setParameter(effect, c.index, step == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(takeText(c.index, c.steps[step].otherText), 1) << c.steps[step].otherText;
        EXPECT_EQ(textOf(effGetParamDisplay, c.index), c.steps[step].display)
            << c.steps[step].otherText;
    }
    // Refused: the value stays (the last step taken above is the first).
    for (const char* refused : {"", " ", "guitar", "8", "-1", "H", "C##", "equal temperament",
                                "Needle and", "0.5", "440"}) {
        // The list is shared by all six parameters, so an entry must not be a valid text for any
        // of them. "8" is one past the capo's last fret, "Needle and" only the beginning of a
        // display, and "0.5" a host value instead of a name.
        EXPECT_EQ(takeText(c.index, refused), 0) << '"' << refused << '"';
        EXPECT_EQ(effect->getParameter(effect, c.index), 0.0f) << '"' << refused << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(EachOne, PreciseInstrumentParameter,
                         ::testing::ValuesIn(kInstrumentParameters),
                         [](const ::testing::TestParamInfo<InstrumentParameterCase>& info) {
                             // This becomes part of the test's name, where GoogleTest allows
                             // letters, digits and underscores only, so a parameter whose name has
                             // a space would need another label here.
                             return std::string(info.param.name);
                         });

TEST_F(PrecisePlugin, KeepsTheReferenceAndTheInstrumentApart)
{
    effect->setParameter(effect, 0, 0.525f);
    for (int32_t index = 1; index < 7; ++index)
        effect->setParameter(effect, index, 1.0f);
    EXPECT_EQ(display(), "442.0");
    EXPECT_EQ(textOf(effGetParamDisplay, 1), "Banjo open G");
    EXPECT_EQ(textOf(effGetParamDisplay, 2), "7 frets");
    EXPECT_EQ(textOf(effGetParamDisplay, 3), "Young");
    EXPECT_EQ(textOf(effGetParamDisplay, 4), "B");
    EXPECT_EQ(textOf(effGetParamDisplay, 5), "Strobe");
    EXPECT_EQ(textOf(effGetParamDisplay, 6), "On");
    // Only the reference goes to its lowest value; the temperament, set to its last step in the
    // loop, must not follow it.
    effect->setParameter(effect, 0, 0.0f);
    EXPECT_EQ(textOf(effGetParamDisplay, 3), "Young");
    EXPECT_EQ(takeText(0, "Young"), 0) << "the reference takes hertz only";
    EXPECT_EQ(takeText(3, "442"), 0) << "the temperament takes names only";
    EXPECT_EQ(takeText(6, "Strobe"), 0) << "the strum takes its own words only";
    EXPECT_EQ(textOf(effGetParamDisplay, 6), "On");
}

TEST_F(PrecisePlugin, PassesEverySampleThroughBitForBit)
{
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(static_cast<float>(i) * 0.0627f) * 0.8f;
    // Not-a-number never compares equal to itself, so these samples are the reason for comparing
    // bytes with memcmp instead of floats.
    input[0] = std::numeric_limits<float>::quiet_NaN();
    input[1] = -std::numeric_limits<float>::infinity();
    // 99 lies far outside the sine's 0.8, so a sample the effect failed to write would be noticed.
    std::vector<float> output(input.size(), 99.0f);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    dispatch(effect, effMainsChanged, 0, 1);
    for (int block = 0; block < 20; ++block) {
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(input.size()));
        ASSERT_EQ(std::memcmp(input.data(), output.data(), input.size() * sizeof(float)), 0);
    }
    // The same buffer is now both input and output, as hosts may pass it. The output vector still
    // holds the copy from the loop above and serves as the reference for what the input was.
    effect->processReplacing(effect, inputs, inputs, static_cast<int32_t>(input.size()));
    EXPECT_EQ(std::memcmp(input.data(), output.data(), input.size() * sizeof(float)), 0);
}

// Feeds a sine of toneHz at half scale through processReplacing at 44100 Hz
// in blocks of 10 ms, with a readout every 100 ms as an editor's idle runs
// one; answers the last readout that showed something.
template <typename Readout>
tuner::ReadoutResult lastReadoutOfTone(AEffect* record, double toneHz, int readouts,
                                       Readout readout)
{
    std::vector<float> block(441);
    float* inputs[] = {block.data()};
    float* outputs[] = {block.data()};
    tuner::ReadoutResult last;
    // Counts on across blocks and readouts to keep the sine continuous. 441 frames hold 4.4 cycles
    // of 440 Hz, so starting from 0 in each block would put a jump in the tone every 10 ms.
    int64_t frame = 0;
    for (int done = 0; done < readouts; ++done) {
        for (int step = 0; step < 10; ++step) {
            for (float& sample : block)
                sample =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * toneHz * frame++ / 44100.0));
            record->processReplacing(record, inputs, outputs, static_cast<int32_t>(block.size()));
        }
        const tuner::ReadoutResult result = readout();
        // Results of kind Nothing are skipped, so the last real one survives. If none ever came,
        // the default result is returned, which is why callers check the kind before they read the
        // rest.
        if (result.kind != tuner::ReadoutKind::Nothing)
            last = result;
    }
    return last;
}

// From the inside: the parameter reaches the analysis that names the notes.
TEST(PreciseTunerEffect, NamesA440HzToneAgainstTheReferenceParameter)
{
    auto* effect = new tuner::PreciseTunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    record->setParameter(record, 0, 0.525f);  // 442.0 Hz
    // The rate is set while the effect is still switched off and processing is switched on
    // afterwards, the order in which hosts prepare an effect.
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(record, effMainsChanged, 0, 1);

    float shownHz = 0.0f;
    const tuner::ReadoutResult last = lastReadoutOfTone(
        record, 440.0, 10, [&] { return effect->getAnalysis().runReadout(0.5f, shownHz); });
    ASSERT_EQ(last.kind, tuner::ReadoutKind::Reading) << last.firstLine << " " << last.secondLine;
    EXPECT_STREQ(last.note.noteName, "A ");
    EXPECT_EQ(last.note.octave, 4);
    // 1200 * log2(440 / 442) is -7.85 cents; against a reference of 440 Hz the same tone would
    // read about 0.
    EXPECT_NEAR(last.note.deviationCents, -7.85f, 0.1f);
    // Closing is the last use of the record. The effect was made with new, but the test ends it
    // through the host's opcode and does not delete it as well.
    dispatch(record, effClose);
}

// From the inside: the host's choice of instrument names the readings. Each
// case sets its parameters as text, as a host's generic view would, feeds a
// tone through processReplacing and reads out as the editor's idle does.
struct InstrumentReadingCase {
    // Becomes the test's name, so it has to be unique in the table and made of letters and digits.
    const char* label;
    const char* tuning;
    const char* capo;
    const char* temperament;
    const char* key;
    float referenceValue;  // the host's 0..1 of Reference
    double toneHz;
    const char* target;
    int stringNumber;  // as players count; 0 when chromatic
    // Measured from the target as the temperament, the capo and the reference place it, not from
    // the equal-tempered note at 440 Hz.
    float deviationCents;
};

void PrintTo(const InstrumentReadingCase& c, std::ostream* out)
{
    *out << c.label;
}

// The A string 70 cents flat is nearer to G#2, 30 cents below it, yet has to read A2, since a
// tuning aims at its strings and not at the nearest semitone. Two frets of capo take the low E
// from 82.41 to 92.50 Hz, F#2. A just major third, 5/4, is 386.3 cents where the equal one is 400,
// so an equal E4 reads 13.7 sharp in the key of C, and F#4 does the same in D.
const InstrumentReadingCase kInstrumentReadings[] = {
    {"ChromaticByDefault", "Chromatic", "None", "Equal", "C", 0.5f, 440.0, "A4", 0, 0.0f},
    {"DropDLowStringThirtyCentsFlat", "guitar-drop-d", "0", "equal", "C", 0.5f, 73.416 * 0.982820,
     "D2", 6, -30.0f},
    {"StandardAStringFarOutOfTune", "Guitar standard", "None", "Equal", "C", 0.5f, 110.0 * 0.960401,
     "A2", 5, -70.0f},
    {"CapoTwoRaisesTheLowE", "guitar-standard", "2 frets", "Equal", "C", 0.5f, 92.499, "F#2", 6,
     0.0f},
    {"JustOnCReadsEqualE4Sharp", "Chromatic", "None", "just", "C", 0.5f, 329.63, "E4", 0, 13.7f},
    {"JustOnDMovesTheThirdToFSharp", "chromatic", "0", "Just intonation", "D", 0.5f, 369.994, "F#4",
     0, 13.7f},
    {"ReentrantUkuleleG", "ukulele", "None", "Equal", "C", 0.5f, 392.0, "G4", 4, 0.0f},
    {"ViolinAAgainst442", "violin", "None", "Equal", "C", 0.525f, 442.0, "A4", 2, 0.0f},
};

class PreciseInstrumentReading : public ::testing::TestWithParam<InstrumentReadingCase> {};

TEST_P(PreciseInstrumentReading, NamesTheToneAsTheParametersChose)
{
    const InstrumentReadingCase& c = GetParam();
    auto* effect = new tuner::PreciseTunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    const char* texts[] = {c.tuning, c.capo, c.temperament, c.key};
    // Parameter 0 is the reference, which is set by value further down, so the texts begin at
    // index 1 and text k belongs to parameter k + 1.
    for (int32_t index = 1; index <= 4; ++index) {
        std::string text = texts[index - 1];
        ASSERT_EQ(dispatch(record, effString2Parameter, index, 0, text.data()), 1) << text;
    }
    record->setParameter(record, 0, c.referenceValue);
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(record, effMainsChanged, 0, 1);

    const tuner::ReadoutResult last =
        lastReadoutOfTone(record, c.toneHz, 15, [&] { return effect->getCore().readout(); });
    ASSERT_EQ(last.kind, tuner::ReadoutKind::Reading);
    // Asserted for the chromatic rows too: they also carry an instrument reading, with string
    // number 0.
    ASSERT_TRUE(last.hasInstrumentReading);
    EXPECT_STREQ(last.instrument.noteText, c.target);
    EXPECT_EQ(last.instrument.stringNumber, c.stringNumber);
    EXPECT_NEAR(last.instrument.deviationCents, c.deviationCents, 0.3f);
    // The choice is held in two places, the parameters and the core that measures; after changes
    // made by the host both have to agree.
    EXPECT_EQ(effect->getCore().getInstrumentChoice(), effect->instrumentChoice());
    dispatch(record, effClose);
}

INSTANTIATE_TEST_SUITE_P(Choices, PreciseInstrumentReading,
                         ::testing::ValuesIn(kInstrumentReadings),
                         [](const ::testing::TestParamInfo<InstrumentReadingCase>& info) {
                             return std::string(info.param.label);
                         });

// Feeds samples through processReplacing at 44100 Hz in blocks of 10 ms,
// with a readout of the core every 100 ms as an editor's idle runs one;
// answers every readout.
std::vector<tuner::ReadoutResult> readoutsOf(tuner::PreciseTunerEffect& effect,
                                             std::vector<float> samples)
{
    AEffect* record = effect.getAeffect();
    std::vector<tuner::ReadoutResult> readouts;
    constexpr size_t kBlock = 441;
    // Only whole blocks are sent; up to 440 samples left at the end are dropped.
    for (size_t done = 0; done + kBlock <= samples.size(); done += kBlock) {
        float* inputs[] = {samples.data() + done};
        // Processing is in place, which is why the samples come in by value: the caller's chord
        // stays as it was for the next run.
        float* outputs[] = {samples.data() + done};
        record->processReplacing(record, inputs, outputs, static_cast<int32_t>(kBlock));
        // True after blocks 9, 19, 29 and so on, that is after each ten blocks or 4410 samples.
        // Two seconds are 88200 samples, 200 blocks, and give 20 readouts.
        if ((done / kBlock) % 10 == 9)
            readouts.push_back(effect.getCore().readout());
    }
    return readouts;
}

// A partial downstroke with its strings out of tune, set up as a host's
// generic view would (Tuning and Strum as text), read through the
// effect's own core: the played strings sound near their deviations, the
// others not at all; with Strum off the same input reads no strum.
TEST(PreciseTunerEffect, ReadsTheStringsOfAStrumWhenStrumIsOn)
{
    using tuner::testing::StrummedString;
    // E2 +12, A2 -8, G3 +20, E4 -15; D3 and B3 not played.
    const std::vector<StrummedString>& played = tuner::testing::guitarPartialStrumStrings();
    // Rendered at the rate the effect is told below; with two different rates every string would
    // appear shifted by the same interval.
    const std::vector<float> chord = tuner::testing::guitarPartialStrum(44100.0);

    for (const bool strumOn : {true, false}) {
        SCOPED_TRACE(strumOn ? "Strum On" : "Strum Off");
        auto* effect = new tuner::PreciseTunerEffect(testHostCallback);
        AEffect* record = effect->getAeffect();
        std::string tuning = "guitar-standard";
        std::string strum = strumOn ? "On" : "off";
        // Tuning is parameter 1 and Strum parameter 6. Both have to be accepted, since without a
        // tuning there would be no six strings to compare with.
        ASSERT_EQ(dispatch(record, effString2Parameter, 1, 0, tuning.data()), 1);
        ASSERT_EQ(dispatch(record, effString2Parameter, 6, 0, strum.data()), 1);
        dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(record, effMainsChanged, 0, 1);
        // Holds in both runs: it tells whether the core is able to read strums, not whether Strum
        // is switched on.
        ASSERT_TRUE(effect->getCore().readsStrums());

        const std::vector<tuner::ReadoutResult> readouts = readoutsOf(*effect, chord);
        ASSERT_EQ(readouts.size(), 20u);
        if (!strumOn) {
            for (const tuner::ReadoutResult& readout : readouts)
                EXPECT_FALSE(readout.hasStrumReading);
            // The continue skips the close at the end of the loop, so this branch has to close its
            // own effect.
            dispatch(record, effClose);
            continue;
        }
        // From 0.6 s on, every readout has the strum read.
        for (size_t at = 6; at < readouts.size(); ++at) {
            const tuner::ReadoutResult& readout = readouts[at];
            SCOPED_TRACE("readout " + std::to_string(at));
            ASSERT_TRUE(readout.hasStrumReading);
            ASSERT_TRUE(readout.strum.active);
            // Asserted before the strings are indexed: the checks below go up to position 5.
            ASSERT_EQ(readout.strum.stringCount, 6);
            // Marks the strings that were played, so that the loop at the end can demand silence
            // from the rest. A reading that named all six strings would satisfy the first loop but
            // not the second.
            std::vector<bool> isPlayed(6, false);
            for (const StrummedString& string : played) {
                isPlayed[static_cast<size_t>(string.index)] = true;
                const tuner::StringReading& got =
                    readout.strum.strings[static_cast<size_t>(string.index)];
                EXPECT_TRUE(got.sounding) << "string " << string.index;
                EXPECT_NEAR(got.deviationCents, string.centsOffTarget, 3.0)
                    << "string " << string.index;
            }
            for (size_t index = 0; index < isPlayed.size(); ++index)
                EXPECT_TRUE(isPlayed[index] || !readout.strum.strings[index].sounding)
                    << "string " << index << " was not played";
        }
        dispatch(record, effClose);
    }
}

// "Tuner" keeps its core as it was: no strum analysis.
TEST(TunerEffectStrum, TheStandardTunerReadsNoStrums)
{
    auto* effect = new tuner::TunerEffect(testHostCallback);
    EXPECT_FALSE(effect->getCore().readsStrums());
    dispatch(effect->getAeffect(), effClose);
}

// The host calls an editor's choice makes: (opcode, index, value) of every
// edit and automation, in order.
struct EditCall {
    int32_t opcode;
    int32_t index;
    float value;
    bool operator==(const EditCall& other) const
    {
        // The values as the effect computes its steps, to a float's rounding.
        return opcode == other.opcode && index == other.index &&
               std::fabs(value - other.value) <= 1e-6f;
    }
};

void PrintTo(const EditCall& call, std::ostream* out)
{
    *out << "{" << call.opcode << ", " << call.index << ", " << call.value << "}";
}

std::vector<EditCall>& editCalls()
{
    // The host callback is a plain function and cannot carry a pointer to the running test, so the
    // calls are kept in one list for the whole process. Each test has to start from an empty one.
    static std::vector<EditCall> calls;
    return calls;
}

intptr_t recordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                       float opt)
{
    // Only the automate call carries a parameter value in opt; for begin and end a 0 is stored,
    // which is what edit() expects of them.
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
        opcode == audioMasterEndEdit)
        editCalls().push_back({opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
    // Every call is passed on, the recorded ones too, so the effect still gets its answers from
    // the usual test host.
    return testHostCallback(effect, opcode, index, value, ptr, opt);
}

// One recorded edit of a parameter: begin, automate with the value, end.
std::vector<EditCall> edit(int32_t index, float value)
{
    // The order is part of the expectation: hosts take begin and end as the limits of one gesture,
    // and the value has to arrive between them.
    return {{audioMasterBeginEdit, index, 0.0f},
            {audioMasterAutomate, index, value},
            {audioMasterEndEdit, index, 0.0f}};
}

std::vector<EditCall> edits(std::initializer_list<std::vector<EditCall>> each)
{
    // Joined in the order given and compared as a whole, so one extra, missing or misplaced call
    // makes the test fail.
    std::vector<EditCall> all;
    for (const std::vector<EditCall>& one : each)
        all.insert(all.end(), one.begin(), one.end());
    return all;
}

class PreciseSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        testHost().reset();
        // Cleared before the effect is built, so that the assertion below sees the calls of the
        // constructor and not those of an earlier test.
        editCalls().clear();
        effect = new tuner::PreciseTunerEffect(recordingHost);
        record = effect->getAeffect();
        ASSERT_TRUE(editCalls().empty()) << "creating the effect automates nothing";
    }
    void TearDown() override { dispatch(record, effClose); }

    // Hands out the effect as its InstrumentSettings base, so the tests can make their choices
    // through that interface alone.
    tuner::InstrumentSettings& settings() { return *effect; }

    tuner::PreciseTunerEffect* effect = nullptr;
    AEffect* record = nullptr;
};

TEST_F(PreciseSettings, AChoiceAutomatesExactlyTheParametersItChanges)
{
    tuner::InstrumentChoice choice;
    choice.tuningIndex = 2;  // guitar-drop-d
    choice.capoFrets = 3;
    choice.display = tuner::TunerDisplayMode::Strobe;
    // Three fields differ from the defaults, so three edits are expected, in the order of the
    // parameters' indices. Drop D is step 2 of 24 tunings, 2/23; 3 frets are 3/7; Strobe is the
    // last of three displays, 1.0.
    settings().chooseInstrument(choice);
    EXPECT_EQ(editCalls(), edits({edit(1, 2.0f / 23.0f), edit(2, 3.0f / 7.0f), edit(5, 1.0f)}));
    EXPECT_EQ(settings().instrumentChoice(), choice);
    EXPECT_EQ(effect->getCore().getInstrumentChoice(), choice);
    char shown[kTextBytes] = "";
    dispatch(record, effGetParamDisplay, 1, 0, shown);
    EXPECT_STREQ(shown, "Guitar drop D");

    editCalls().clear();
    settings().chooseInstrument(choice);
    EXPECT_TRUE(editCalls().empty()) << "choosing what is set changes nothing";

    choice.temperamentIndex = 4;  // werckmeister3
    choice.keyPitchClass = 7;     // G
    // The choice still carries the tuning, capo and display from before. These are already set, so
    // only the temperament, 4/7, and the key, 7/11, are sent.
    settings().chooseInstrument(choice);
    EXPECT_EQ(editCalls(), edits({edit(3, 4.0f / 7.0f), edit(4, 7.0f / 11.0f)}));
    EXPECT_EQ(settings().instrumentChoice(), choice);

    editCalls().clear();
    choice.strum = tuner::StrumMode::On;
    settings().chooseInstrument(choice);
    EXPECT_EQ(editCalls(), edit(6, 1.0f));
    EXPECT_EQ(settings().instrumentChoice(), choice);
    EXPECT_EQ(effect->getCore().getInstrumentChoice().strum, tuner::StrumMode::On);
    dispatch(record, effGetParamDisplay, 6, 0, shown);
    EXPECT_STREQ(shown, "On");
}

TEST_F(PreciseSettings, AChoiceOutOfRangeIsTakenToItsEnds)
{
    tuner::InstrumentChoice choice;
    // Each field lies outside its range on one side: 99 goes down to 23, the last of 24 tunings,
    // and -4 frets go up to 0. The 8 and the 12 are each just one past the last step.
    choice.tuningIndex = 99;
    choice.capoFrets = -4;
    choice.temperamentIndex = 8;
    choice.keyPitchClass = 12;
    choice.display = static_cast<tuner::TunerDisplayMode>(7);
    choice.strum = static_cast<tuner::StrumMode>(-2);
    settings().chooseInstrument(choice);
    const tuner::InstrumentChoice taken = settings().instrumentChoice();
    EXPECT_EQ(taken.tuningIndex, 23);
    EXPECT_EQ(taken.capoFrets, 0);
    EXPECT_EQ(taken.temperamentIndex, 7);
    EXPECT_EQ(taken.keyPitchClass, 11);
    EXPECT_EQ(taken.display, tuner::TunerDisplayMode::Strobe);
    EXPECT_EQ(taken.strum, tuner::StrumMode::Off);
    // No edits for the capo and the strum: their ends, 0 frets and Off, are the defaults they
    // already had, so nothing changed for the host to record.
    EXPECT_EQ(editCalls(), edits({edit(1, 1.0f), edit(3, 1.0f), edit(4, 1.0f), edit(5, 1.0f)}));
}

TEST_F(PreciseSettings, AReferenceIsTakenIntoRangeAndAutomatedOnlyWhenItChanges)
{
    EXPECT_FLOAT_EQ(settings().referencePitchHz(), 440.0f);
    struct Case {
        float chosenHz;
        float takenHz;
        bool automated;
    };
    // The cases build on each other. The second repeats the first and must stay silent, and
    // not-a-number leaves the 400 Hz that -3 was taken to. Unlike a text out of range, a pitch out
    // of range is moved to the nearest end.
    const Case cases[] = {
        {442.5f, 442.5f, true}, {442.5f, 442.5f, false}, {1000.0f, 480.0f, true},
        {-3.0f, 400.0f, true},  {kNaN, 400.0f, false},   {440.1f, 440.1f, true},
    };
    for (const Case& c : cases) {
        editCalls().clear();
        settings().chooseReferencePitch(c.chosenHz);
        // The pitch is kept as a host value, so a little precision is lost on the way: 440.1 Hz is
        // stored as about 0.50125. Hence a tolerance instead of equality.
        EXPECT_NEAR(settings().referencePitchHz(), c.takenHz, 1e-3f) << c.chosenHz;
        EXPECT_NEAR(effect->getCore().getReferencePitch(), c.takenHz, 1e-3f) << c.chosenHz;
        if (c.automated)
            EXPECT_EQ(editCalls(), edit(0, tuner::ReferenceParameter::valueOf(c.takenHz)))
                << c.chosenHz;
        else
            EXPECT_TRUE(editCalls().empty()) << c.chosenHz;
    }
}

TEST_F(PreciseSettings, TheSettingsShowWhatTheHostSet)
{
    // These calls arrive from the host's side. Reporting them back as automation would make the
    // host record its own changes, so the list of edits has to stay empty.
    record->setParameter(record, 1, 15.0f / 23.0f);  // ukulele
    record->setParameter(record, 4, 9.0f / 11.0f);   // A
    // 400 + 0.25 * 80 is 420 Hz.
    record->setParameter(record, 0, 0.25f);          // 420 Hz
    const tuner::InstrumentChoice shown = settings().instrumentChoice();
    EXPECT_EQ(shown.tuningIndex, 15);
    EXPECT_EQ(shown.keyPitchClass, 9);
    EXPECT_FLOAT_EQ(settings().referencePitchHz(), 420.0f);
    EXPECT_TRUE(editCalls().empty()) << "the host's own settings are not echoed back";
}

}  // namespace
