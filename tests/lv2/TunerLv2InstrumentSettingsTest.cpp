// The precise tuner's settings as its LV2 UI keeps them: the values the
// host sends for the plug-in's input ports are the choice and reference an
// editor shows, and what an editor chooses goes to the plug-in through the
// host's write function, only the ports that change, each in its range.
// The UI rebuilds each reading with the instrument's reading from the
// string and target ports, and, with strum on, the strum reading from the
// strings' ports, each string's frequency from the targets the settings
// know. No window: the UI is not opened.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "HostWrites.hpp"
#include "tuner/lv2/TunerLv2InstrumentSettings.hpp"
#include "tuner/lv2/TunerLv2Ui.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace {

using namespace tuner;
using namespace tuner::lv2port;

using lv2test::HostWrites;
using lv2test::recordWrite;

InstrumentChoice choiceOf(const char* tuning, int capo, const char* temperament, int key,
                          TunerDisplayMode display, StrumMode strum = StrumMode::Off)
{
    return {
        tuningChoiceIndex(tuning), capo, temperamentChoiceIndex(temperament), key, display, strum};
}

TEST(TunerLv2InstrumentSettings, ShowTheValuesTheHostSends)
{
    HostWrites host;
    TunerLv2InstrumentSettings settings(recordWrite, &host);
    EXPECT_EQ(settings.instrumentChoice(), InstrumentChoice{}) << "before any port event";
    EXPECT_EQ(settings.referencePitchHz(), 440.0f);
    const struct {
        uint32_t port;
        float value;
    } events[] = {{kReference, 415.0f}, {kTuning, 2.0f},  {kCapo, 3.0f}, {kTemperament, 4.0f},
                  {kKey, 9.0f},         {kDisplay, 2.0f}, {kStrum, 1.0f}};
    for (const auto& event : events)
        EXPECT_TRUE(settings.portEvent(event.port, event.value)) << event.port;
    EXPECT_EQ(settings.instrumentChoice(), choiceOf("guitar-drop-d", 3, "werckmeister3", 9,
                                                    TunerDisplayMode::Strobe, StrumMode::On));
    EXPECT_EQ(settings.referencePitchHz(), 415.0f);
    for (uint32_t port :
         {uint32_t(kStatus), uint32_t(kFrequency), uint32_t(kString), uint32_t(kTargetDeviation),
          stringSoundingPort(1), stringDeviationPort(7), kPreciseTunerPortCount})
        EXPECT_FALSE(settings.portEvent(port, 1.0f)) << "port " << port << " is no setting";
    EXPECT_TRUE(host.writes.empty()) << "a port event is not written back";
}

TEST(TunerLv2InstrumentSettings, CountTheStringsOfTheTuningTheHostSends)
{
    const struct {
        const char* tuning;
        int strings;
    } rows[] = {{"chromatic", 0}, {"guitar-standard", 6}, {"guitar-7-string", 7}, {"bass-4", 4},
                {"bass-5", 5},    {"ukulele", 4},         {"banjo-open-g", 5}};
    TunerLv2InstrumentSettings settings(nullptr, nullptr);
    for (const auto& row : rows) {
        settings.portEvent(kTuning, float(tuningChoiceIndex(row.tuning)));
        EXPECT_EQ(settings.stringCount(), row.strings) << row.tuning;
    }
}

// Each string's target, in the tuning's order, follows the tuning, the
// capo, the temperament and the reference the host sends.
TEST(TunerLv2InstrumentSettings, KnowTheTargetsOfTheStringsOfTheTuningTheHostSends)
{
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, float>> events;
        std::vector<float> targetsHz;
    } rows[] = {
        {"guitar-standard",
         {{kTuning, 1.0f}},
         {82.407f, 110.0f, 146.832f, 195.998f, 246.942f, 329.628f}},
        {"a capo at 2", {{kCapo, 2.0f}}, {92.499f, 123.471f, 164.814f, 220.0f, 277.183f, 369.994f}},
        {"A4 at 442 Hz",
         {{kCapo, 0.0f}, {kReference, 442.0f}},
         {82.782f, 110.5f, 147.499f, 196.889f, 248.064f, 331.126f}},
        {"ukulele",
         {{kReference, 440.0f}, {kTuning, 15.0f}},
         {391.995f, 261.626f, 329.628f, 440.0f}},
        {"chromatic", {{kTuning, 0.0f}}, {}},
    };
    TunerLv2InstrumentSettings settings(nullptr, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& [port, value] : row.events)
            settings.portEvent(port, value);
        ASSERT_EQ(settings.stringCount(), int(row.targetsHz.size()));
        for (size_t index = 0; index < row.targetsHz.size(); ++index)
            EXPECT_NEAR(settings.stringTargetsHz()[index], row.targetsHz[index], 0.01f) << index;
    }
}

// The strings are named as the tuning writes them: half a step down with
// flats, so that the UI shows "Eb2" as the plug-in names it.
TEST(TunerLv2InstrumentSettings, KnowHowTheTuningWritesItsStrings)
{
    TunerLv2InstrumentSettings settings(nullptr, nullptr);
    settings.portEvent(kTuning, float(tuningChoiceIndex("guitar-half-step-down")));
    ASSERT_EQ(settings.stringCount(), 6);
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(settings.stringSpellings()[index], Accidentals::Flats) << index;
    settings.portEvent(kTuning, float(tuningChoiceIndex("guitar-standard")));
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(settings.stringSpellings()[index], Accidentals::Sharps) << index;
}

// Only the ports whose values change are written, each taken into its
// range, and the choice is the UI's at once, whether or not the host sends
// the values back.
TEST(TunerLv2InstrumentSettings, WriteTheChoiceThroughTheHost)
{
    const struct {
        const char* what;
        InstrumentChoice chosen;
        std::vector<std::pair<uint32_t, float>> writes;
        InstrumentChoice taken;
    } rows[] = {
        {"the same choice", InstrumentChoice{}, {}, InstrumentChoice{}},
        {"a tuning and a capo",
         choiceOf("ukulele", 2, "equal", 0, TunerDisplayMode::NeedleAndStrobe),
         {{kTuning, 15.0f}, {kCapo, 2.0f}},
         choiceOf("ukulele", 2, "equal", 0, TunerDisplayMode::NeedleAndStrobe)},
        {"a temperament, its key and a display",
         choiceOf("chromatic", 0, "just", 7, TunerDisplayMode::Needle),
         {{kTemperament, 1.0f}, {kKey, 7.0f}, {kDisplay, 1.0f}},
         choiceOf("chromatic", 0, "just", 7, TunerDisplayMode::Needle)},
        {"strum on",
         choiceOf("chromatic", 0, "equal", 0, TunerDisplayMode::NeedleAndStrobe, StrumMode::On),
         {{kStrum, 1.0f}},
         choiceOf("chromatic", 0, "equal", 0, TunerDisplayMode::NeedleAndStrobe, StrumMode::On)},
        {"values out of range",
         {99, 12, -3, 40, TunerDisplayMode(7), StrumMode(5)},
         {{kTuning, 23.0f}, {kCapo, 7.0f}, {kKey, 11.0f}, {kDisplay, 2.0f}, {kStrum, 1.0f}},
         choiceOf("banjo-open-g", 7, "equal", 11, TunerDisplayMode::Strobe, StrumMode::On)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostWrites host;
        TunerLv2InstrumentSettings settings(recordWrite, &host);
        settings.chooseInstrument(row.chosen);
        EXPECT_EQ(host.writes, row.writes);
        EXPECT_EQ(host.badFormats, 0);
        EXPECT_EQ(settings.instrumentChoice(), row.taken);
        host.writes.clear();
        settings.chooseInstrument(row.chosen);
        EXPECT_TRUE(host.writes.empty()) << "chosen again, nothing changes";
    }
}

TEST(TunerLv2InstrumentSettings, WriteTheReferenceInItsRange)
{
    const struct {
        float chosenHz;
        std::vector<std::pair<uint32_t, float>> writes;
        float takenHz;
    } rows[] = {
        {415.0f, {{kReference, 415.0f}}, 415.0f},
        {440.0f, {}, 440.0f},
        {1000.0f, {{kReference, 480.0f}}, 480.0f},
        {-INFINITY, {{kReference, 400.0f}}, 400.0f},
        {NAN, {}, 440.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chosenHz);
        HostWrites host;
        TunerLv2InstrumentSettings settings(recordWrite, &host);
        settings.chooseReferencePitch(row.chosenHz);
        EXPECT_EQ(host.writes, row.writes);
        EXPECT_EQ(settings.referencePitchHz(), row.takenHz);
    }
}

// A host without a write function cannot be told: nothing changes.
TEST(TunerLv2InstrumentSettings, ChangeNothingWithoutTheHostsWriteFunction)
{
    TunerLv2InstrumentSettings settings(nullptr, nullptr);
    settings.chooseInstrument(choiceOf("ukulele", 2, "just", 7, TunerDisplayMode::Strobe));
    settings.chooseReferencePitch(415.0f);
    EXPECT_EQ(settings.instrumentChoice(), InstrumentChoice{});
    EXPECT_EQ(settings.referencePitchHz(), 440.0f);
}

void sendPort(TunerLv2Ui& ui, uint32_t port, float value)
{
    ui.portEvent(port, sizeof value, 0, &value);
}

// The precise tuner's UI hands its settings on and reads the string as the
// tuning it was told of counts it; the standard tuner's has no settings and
// reads no string.
TEST(TunerLv2InstrumentSettings, AreThePreciseTunerUisOnly)
{
    HostWrites host;
    TunerLv2Ui precise(recordWrite, &host);
    TunerLv2Ui standard;
    ASSERT_NE(precise.instrumentSettings(), nullptr);
    EXPECT_EQ(standard.instrumentSettings(), nullptr);

    // Ports of the plug-in reading a guitar's A string 3 cents sharp.
    const std::pair<uint32_t, float> ports[] = {
        {kTuning, 1.0f},          {kStatus, 4.0f},      {kFrequency, 110.19f},
        {kNoteName, 0.0f},        {kOctave, 2.0f},      {kDeviation, 3.0f},
        {kString, 5.0f},          {kTargetNote, 45.0f}, {kTargetFrequency, 110},
        {kTargetDeviation, 3.0f},
    };
    for (const auto& [port, value] : ports) {
        sendPort(precise, port, value);
        sendPort(standard, port, value);
    }
    EXPECT_EQ(precise.instrumentSettings()->instrumentChoice().tuningIndex, 1);
    const ReadoutResult reading = precise.readoutOfPorts();
    ASSERT_EQ(reading.kind, ReadoutKind::Reading);
    ASSERT_TRUE(reading.hasInstrumentReading);
    EXPECT_STREQ(reading.instrument.noteText, "A2");
    EXPECT_EQ(reading.instrument.targetHz, 110.0);
    EXPECT_EQ(reading.instrument.deviationCents, 3.0f);
    EXPECT_EQ(reading.instrument.stringNumber, 5);
    EXPECT_EQ(reading.instrument.stringIndex, 1);
    EXPECT_EQ(reading.instrument.stringCount, 6);
    EXPECT_EQ(standard.readoutOfPorts().kind, ReadoutKind::Reading);
    EXPECT_FALSE(standard.readoutOfPorts().hasInstrumentReading)
        << "the standard tuner knows no tuning";

    precise.instrumentSettings()->chooseInstrument(
        choiceOf("bass-4", 0, "equal", 0, TunerDisplayMode::NeedleAndStrobe));
    EXPECT_EQ(host.writes, (std::vector<std::pair<uint32_t, float>>{{kTuning, 11.0f}}));
    EXPECT_FALSE(precise.readoutOfPorts().hasInstrumentReading)
        << "string 5 of the guitar is none of the bass's four";
}

// With strum on, the precise tuner's UI reads every string from the
// strings' ports, whatever the status, in the tuning's order with each
// string's frequency from its target; with strum off, or in the standard
// tuner's UI, there is no strum reading.
TEST(TunerLv2InstrumentSettings, TheUiRebuildsTheStrumFromTheStringsPorts)
{
    TunerLv2Ui precise(nullptr, nullptr);
    TunerLv2Ui standard;
    // guitar-standard; string 6 (low E) +2 cents, string 2 (B) -10.5, string
    // 1 (high E) not sounding; no note read.
    const std::pair<uint32_t, float> ports[] = {
        {kTuning, 1.0f},
        {kStrum, 1.0f},
        {kStatus, 1.0f},
        {stringSoundingPort(6), 1.0f},
        {stringDeviationPort(6), 2.0f},
        {stringSoundingPort(2), 1.0f},
        {stringDeviationPort(2), -10.5f},
        {stringSoundingPort(1), 0.0f},
        {stringDeviationPort(1), 0.0f},
    };
    for (const auto& [port, value] : ports) {
        sendPort(precise, port, value);
        sendPort(standard, port, value);
    }
    const ReadoutResult reading = precise.readoutOfPorts();
    EXPECT_EQ(reading.status, ReadoutStatus::NoSignal);
    ASSERT_TRUE(reading.hasStrumReading);
    ASSERT_TRUE(reading.strum.active);
    ASSERT_EQ(reading.strum.stringCount, 6);
    const struct {
        bool sounding;
        float deviationCents;
        float frequencyHz;
    } wanted[] = {
        {true, 2.0f, 82.503f},    {false, 0, 0}, {false, 0, 0}, {false, 0, 0},
        {true, -10.5f, 245.446f}, {false, 0, 0},
    };
    for (size_t index = 0; index < 6; ++index) {
        const StringReading& string = reading.strum.strings[index];
        EXPECT_EQ(string.sounding, wanted[index].sounding) << index;
        EXPECT_EQ(string.deviationCents, wanted[index].deviationCents) << index;
        EXPECT_NEAR(string.frequencyHz, wanted[index].frequencyHz, 0.01f) << index;
    }
    EXPECT_FALSE(standard.readoutOfPorts().hasStrumReading) << "the standard tuner reads no strum";

    sendPort(precise, kStrum, 0.0f);
    EXPECT_FALSE(precise.readoutOfPorts().hasStrumReading) << "strum off";
    sendPort(precise, kStrum, 1.0f);
    sendPort(precise, kTuning, 0.0f);
    EXPECT_FALSE(precise.readoutOfPorts().hasStrumReading) << "chromatic has no strings";
}

}  // namespace
