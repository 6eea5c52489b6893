// A readout through the output ports and back: what the UI rebuilds from
// the ports is what the plug-in's readout was, line for line and to the
// needle's value, and the note ports name the note as a host expects. The
// UI reads the note from the note ports, never from the frequency: it knows
// no reference pitch. So too the precise tuner's instrument reading, from
// the string and target ports, and its strum reading from the strings'
// ports, counted as players count strings; and its instrument's input
// ports make a choice from whatever a host sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tuner/analysis/display/Instrument.hpp"
#include "tuner/analysis/display/LevelMeter.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace {

using namespace tuner;
using namespace tuner::lv2port;

ReadoutResult readingOf(float frequencyHz, float referenceHz, float peak)
{
    ReadoutResult result;
    result.meterValue = meterValueForLevel(peak);
    EXPECT_TRUE(setReading(result, frequencyHz, referenceHz)) << frequencyHz;
    return result;
}

ReadoutResult statusOf(ReadoutStatus status)
{
    ReadoutResult result;
    setStatus(result, status);
    return result;
}

// The ports after a readout of frequencyHz named against referenceHz.
ReadoutPorts portsOfReading(float frequencyHz, float referenceHz = kDefaultReferenceHz)
{
    ReadoutPorts ports;
    storeReadout(readingOf(frequencyHz, referenceHz, 0.5f), frequencyHz, 0.5f, ports);
    return ports;
}

struct NoteRow {
    float frequencyHz;
    float referenceHz;
    int midiNote;
    int noteName;  // from A
    int octave;    // from A
};

// Low E, the A string, A4 a hair flat, the C below A4 (octave 3 on the
// display, MIDI 60), a note above 50 cents that names the next one up,
// a pitch under the lowest A, and other references.
const NoteRow kNoteRows[] = {
    {82.41f, 440.0f, 40, 7, 1},  {110.0f, 440.0f, 45, 0, 2}, {439.9f, 440.0f, 69, 0, 4},
    {261.63f, 440.0f, 60, 3, 3}, {456.0f, 440.0f, 70, 1, 4}, {25.96f, 440.0f, 20, 11, -1},
    {415.0f, 415.0f, 69, 0, 4},  {440.0f, 415.0f, 70, 1, 4}, {475.0f, 480.0f, 69, 0, 4},
    {1318.5f, 440.0f, 88, 7, 5},
};

// sent through the ports and back, line for line and to the needle's bit.
void expectSameReading(const ReadoutResult& sent, float shownFrequencyHz)
{
    ReadoutPorts ports;
    storeReadout(sent, shownFrequencyHz, 0.5f, ports);
    const ReadoutResult shown = readoutFromPorts(ports);
    EXPECT_EQ(shown.kind, ReadoutKind::Reading);
    EXPECT_STREQ(shown.firstLine, sent.firstLine);
    EXPECT_STREQ(shown.secondLine, sent.secondLine);
    EXPECT_EQ(std::memcmp(&shown.needleValueCents, &sent.needleValueCents, sizeof(float)), 0)
        << shown.needleValueCents << " for " << sent.needleValueCents;
    EXPECT_EQ(shown.meterValue, sent.meterValue);
    EXPECT_EQ(shown.note.noteIndex, sent.note.noteIndex);
    EXPECT_EQ(shown.note.octave, sent.note.octave);
}

TEST(TunerPorts, AReadingComesBackFromThePortsWithTheSameLinesAndNeedle)
{
    for (const NoteRow& row : kNoteRows) {
        SCOPED_TRACE(testing::Message() << row.frequencyHz << " Hz against " << row.referenceHz);
        const ReadoutResult sent = readingOf(row.frequencyHz, row.referenceHz, 0.5f);
        ReadoutPorts ports;
        storeReadout(sent, row.frequencyHz, 0.5f, ports);
        EXPECT_EQ(ports.status, float(ReadoutStatus::Reading));
        EXPECT_EQ(ports.frequency, row.frequencyHz);
        EXPECT_EQ(ports.note, float(row.midiNote));
        EXPECT_EQ(ports.noteName, float(row.noteName));
        EXPECT_EQ(ports.octave, float(row.octave));
        EXPECT_EQ(ports.deviation, sent.note.deviationCents);
        expectSameReading(sent, row.frequencyHz);
    }
}

// Readouts of every note of several octaves, against references across the
// range, at deviations from the middle to the edges of the note: the ports
// bring back what the readout showed, whatever the reference was.
TEST(TunerPorts, EveryNoteReferenceAndDeviationComesBackAsItWasShown)
{
    for (float referenceHz : {400.0f, 415.0f, 440.0f, 452.5f, 480.0f}) {
        for (int semitones = -33; semitones <= 27; ++semitones) {
            for (double deviation : {0.0, -0.004, 0.004, 12.5, -31.0, 49.4, 49.6, -49.4, -49.6,
                                     49.999, -49.999, -50.0}) {
                const float frequency =
                    float(referenceHz * ratioOfCents(semitones * 100.0 + deviation));
                SCOPED_TRACE(testing::Message() << frequency << " Hz against " << referenceHz);
                expectSameReading(readingOf(frequency, referenceHz, 0.5f), frequency);
            }
        }
    }
}

// Notes as the plug-in's ports name them, the named note's own deviation
// included: -0 (a position that rounding took up to the next semitone) shows
// "-0%" with the needle at 0, and the edges of the note come back as they
// went.
TEST(TunerPorts, ANamedNotesDeviationComesBackAsItWasShown)
{
    const struct {
        ScalePosition position;
        const char* noteLine;
        float needle;
    } rows[] = {
        {{4, 11, 100.0f}, "A  (5) -0%", 0.0f},   {{4, 0, 0.0f}, "A  (4) +0%", 0.0f},
        {{3, 2, 49.99f}, "B  (3) +50%", 49.99f}, {{3, 2, 50.0f}, "C  (3) -50%", 50.0f},
        {{3, 2, 50.01f}, "C  (3) -50%", 50.01f}, {{-1, 11, 99.99f}, "A  (0) -0%", 99.99f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.noteLine);
        NoteReading note{};
        nearestNote(row.position, note);
        ReadoutResult sent;
        setNamedReading(sent, 123.4f, note);
        ASSERT_STREQ(sent.secondLine, row.noteLine);
        ASSERT_EQ(sent.needleValueCents, row.needle);
        expectSameReading(sent, 123.4f);
    }
}

TEST(TunerPorts, EveryStatusPairComesBackAndClearsTheNote)
{
    const struct {
        const char* first;
        const char* second;
        ReadoutStatus status;
    } rows[] = {
        {"Not", "Active", ReadoutStatus::NotActive},
        {"No", "Signal", ReadoutStatus::NoSignal},
        {"No", "Peaks", ReadoutStatus::NoPeaks},
        {"Not", "Detected", ReadoutStatus::NotDetected},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        ReadoutPorts ports;
        storeReadout(readingOf(440.0f, 440.0f, 0.5f), 440.0f, 0.5f, ports);
        storeReadout(statusOf(row.status), 0.0f, 0.001f, ports);
        EXPECT_EQ(ports.status, float(row.status));
        EXPECT_EQ(ports.frequency, 0.0f);
        EXPECT_EQ(ports.note, 0.0f);
        EXPECT_EQ(ports.deviation, 0.0f);
        const ReadoutResult shown = readoutFromPorts(ports);
        EXPECT_EQ(shown.kind, ReadoutKind::Status);
        EXPECT_STREQ(shown.firstLine, row.first);
        EXPECT_STREQ(shown.secondLine, row.second);
    }
}

TEST(TunerPorts, NothingNewKeepsTheReadingAndUpdatesOnlyTheLevel)
{
    ReadoutPorts ports;
    storeReadout(readingOf(110.0f, 440.0f, 0.5f), 110.0f, 0.5f, ports);
    ReadoutResult nothing;
    nothing.meterValue = meterValueForLevel(0.01f);
    storeReadout(nothing, 110.0f, 0.01f, ports);
    EXPECT_EQ(ports.status, float(ReadoutStatus::Reading));
    EXPECT_EQ(ports.frequency, 110.0f);
    EXPECT_EQ(ports.level, nothing.meterValue);
    EXPECT_NEAR(ports.levelDbfs, -40.0f, 1e-3f);
}

TEST(TunerPorts, PeakLevelInDbfsStaysWithinThePortRange)
{
    const struct {
        float peak;
        float dbfs;
    } rows[] = {{1.0f, 0.0f},
                {0.5f, -6.0206f},
                {0.0f, kLowestLevelDbfs},
                {1e-9f, kLowestLevelDbfs},
                {100.0f, kHighestLevelDbfs},
                {INFINITY, kHighestLevelDbfs}};
    for (const auto& row : rows) {
        ReadoutPorts ports;
        storeReadout(ReadoutResult{}, 0.0f, row.peak, ports);
        EXPECT_NEAR(ports.levelDbfs, row.dbfs, 1e-3f) << "peak " << row.peak;
    }
}

TEST(TunerPorts, UnknownValuesReadAsAStatusTheDisplayKnows)
{
    // Reading is no status: asked to show it as one, a readout says "Not"
    // "Detected" and so do the ports.
    ReadoutPorts ports;
    storeReadout(statusOf(ReadoutStatus::Reading), 0.0f, 0.5f, ports);
    EXPECT_EQ(ports.status, float(ReadoutStatus::NotDetected));
    // Status values out of range, or not numbers, show "Not" "Active".
    for (float status : {-1.0f, 5.0f, NAN}) {
        ReadoutPorts unknown = portsOfReading(440.0f);
        unknown.status = status;
        unknown.level = NAN;
        const ReadoutResult shown = readoutFromPorts(unknown);
        EXPECT_STREQ(shown.secondLine, "Active") << status;
        EXPECT_EQ(shown.meterValue, 0.0f);
    }
}

// A reading whose ports name no note shows "Not" "Detected" (and the level
// as it is), whatever the other ports say.
TEST(TunerPorts, AReadingOfPortsThatNameNoNoteReadsNotDetected)
{
    const struct {
        const char* what;
        float ReadoutPorts::*port;
        float value;
    } rows[] = {
        {"no frequency", &ReadoutPorts::frequency, 0.0f},
        {"a negative frequency", &ReadoutPorts::frequency, -440.0f},
        {"an infinite frequency", &ReadoutPorts::frequency, INFINITY},
        {"a frequency not a number", &ReadoutPorts::frequency, NAN},
        {"note index 12", &ReadoutPorts::noteName, 12.0f},
        {"note index -1", &ReadoutPorts::noteName, -1.0f},
        {"a note index not a number", &ReadoutPorts::noteName, NAN},
        {"an octave far beyond any float", &ReadoutPorts::octave, 1e9f},
        {"an octave not a number", &ReadoutPorts::octave, NAN},
        {"a deviation past half a semitone", &ReadoutPorts::deviation, 50.5f},
        {"a deviation below half a semitone", &ReadoutPorts::deviation, -51.0f},
        {"a deviation not a number", &ReadoutPorts::deviation, NAN},
    };
    for (const auto& row : rows) {
        ReadoutPorts ports = portsOfReading(440.0f);
        ports.level = 2.0f;
        ports.*row.port = row.value;
        const ReadoutResult shown = readoutFromPorts(ports);
        EXPECT_EQ(shown.kind, ReadoutKind::Status) << row.what;
        EXPECT_STREQ(shown.secondLine, "Detected") << row.what;
        EXPECT_EQ(shown.meterValue, 1.0f) << row.what;
    }
}

// The note is the plug-in's, not one named again from the frequency: ports
// of 440 Hz named A# against 415 Hz show A#, as the plug-in did, and the
// same frequency named A against 440 Hz shows A.
TEST(TunerPorts, TheNoteShownIsTheOneThePortsNameNotOneOfTheFrequency)
{
    for (float referenceHz : {415.0f, 440.0f, 480.0f}) {
        const ReadoutResult sent = readingOf(440.0f, referenceHz, 0.5f);
        ReadoutPorts ports;
        storeReadout(sent, 440.0f, 0.5f, ports);
        const ReadoutResult shown = readoutFromPorts(ports);
        EXPECT_STREQ(shown.secondLine, sent.secondLine) << referenceHz;
        EXPECT_EQ(shown.needleValueCents, sent.needleValueCents) << referenceHz;
    }
    ReadoutPorts ports = portsOfReading(440.0f, 415.0f);
    EXPECT_STREQ(readoutFromPorts(ports).secondLine, "A# (4) +1%");
}

// The instrument's input ports make a choice from any float a host sends:
// whole numbers as they are, others rounded, out-of-range values at the
// nearest end, not-a-number at the port's default (0).
TEST(TunerPorts, TheInstrumentsPortsMakeAChoiceFromAnyValue)
{
    const struct {
        const char* what;
        InstrumentPorts ports;
        InstrumentChoice choice;
    } rows[] = {
        {"the defaults",
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, TunerDisplayMode::NeedleAndStrobe, StrumMode::Off}},
        {"the last of each",
         {23, 7, 7, 11, 2, 1},
         {23, 7, 7, 11, TunerDisplayMode::Strobe, StrumMode::On}},
        {"values to be rounded",
         {1.4f, 2.5f, 0.6f, 10.49f, 0.51f, 0.51f},
         {1, 3, 1, 10, TunerDisplayMode::Needle, StrumMode::On}},
        {"values rounded down",
         {0.4f, 0.49f, 1.2f, 0.3f, 1.49f, 0.49f},
         {0, 0, 1, 0, TunerDisplayMode::Needle, StrumMode::Off}},
        {"values past the ends",
         {24, 8, -1, 12, 3, 2},
         {23, 7, 0, 11, TunerDisplayMode::Strobe, StrumMode::On}},
        {"infinities",
         {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY},
         {23, 0, 7, 0, TunerDisplayMode::Strobe, StrumMode::Off}},
        {"huge values",
         {1e30f, -1e30f, 3e38f, -3e38f, 1e20f, 1e20f},
         {23, 0, 7, 0, TunerDisplayMode::Strobe, StrumMode::On}},
        {"not numbers",
         {NAN, NAN, NAN, NAN, NAN, NAN},
         {0, 0, 0, 0, TunerDisplayMode::NeedleAndStrobe, StrumMode::Off}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const InstrumentChoice choice = choiceOfPorts(row.ports);
        EXPECT_EQ(choice.tuningIndex, row.choice.tuningIndex);
        EXPECT_EQ(choice.capoFrets, row.choice.capoFrets);
        EXPECT_EQ(choice.temperamentIndex, row.choice.temperamentIndex);
        EXPECT_EQ(choice.keyPitchClass, row.choice.keyPitchClass);
        EXPECT_EQ(choice.display, row.choice.display);
        EXPECT_EQ(choice.strum, row.choice.strum);
        EXPECT_EQ(choiceOfPorts(portsOfChoice(choice)), choice) << "the ports of a choice make it";
    }
}

// A reading of frequencyHz, named by the instrument tuner of choice too.
ReadoutResult instrumentReadingOf(double frequencyHz, const InstrumentChoice& choice)
{
    ReadoutResult result;
    EXPECT_TRUE(setReading(result, float(frequencyHz)));
    const ValueOrMessage<Instrument> instrument =
        Instrument::build(InstrumentDefinition::fromChoice(choice));
    EXPECT_TRUE(instrument);
    result.hasInstrumentReading = instrument.value->name(frequencyHz, result.instrument);
    return result;
}

// A reading named by the instrument tuner travels through the string and
// target ports as it was named; the UI counts the string back from the
// strings of the tuning it knows.
TEST(TunerPorts, TheInstrumentsReadingComesBackFromThePorts)
{
    InstrumentChoice guitar;
    guitar.tuningIndex = tuningChoiceIndex("guitar-standard");
    InstrumentChoice halfStepDown;
    halfStepDown.tuningIndex = tuningChoiceIndex("guitar-half-step-down");
    InstrumentChoice justOnA;
    justOnA.temperamentIndex = temperamentChoiceIndex("just");
    justOnA.keyPitchClass = 9;
    const std::vector<Accidentals> flats(6, Accidentals::Flats);
    const struct {
        const char* what;
        double frequencyHz;
        InstrumentChoice choice;
        int stringCount;  // of the tuning the UI knows
        const char* noteText;
        int stringNumber;
        int stringIndex;
        std::vector<Accidentals> spellings = {};  // the tuning's, as the UI knows them
    } rows[] = {
        {"chromatic A4", 440.0, InstrumentChoice{}, 0, "A4", 0, -1},
        {"chromatic E5 in just intonation on A", 659.0, justOnA, 0, "E5", 0, -1},
        {"a guitar's low E 70 cents flat", 79.16, guitar, 6, "E2", 6, 0},
        {"a guitar's high E", 330.0, guitar, 6, "E4", 1, 5},
        {"half a step down, written with flats", 77.8, halfStepDown, 6, "Eb2", 6, 0, flats},
        {"a chromatic reading while the UI knows a tuning", 440.0, InstrumentChoice{}, 6, "A4", 0,
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ReadoutResult sent = instrumentReadingOf(row.frequencyHz, row.choice);
        ASSERT_TRUE(sent.hasInstrumentReading);
        ReadoutPorts ports;
        storeReadout(sent, float(row.frequencyHz), 0.5f, ports);
        EXPECT_EQ(ports.stringNumber, float(sent.instrument.stringNumber));
        EXPECT_EQ(ports.targetNote, float(sent.instrument.noteNumber));
        EXPECT_EQ(ports.targetFrequency, float(sent.instrument.targetHz));
        EXPECT_EQ(ports.targetDeviation, sent.instrument.deviationCents);
        const ReadoutResult shown =
            readoutFromPorts(ports, row.stringCount, false, nullptr,
                             row.spellings.empty() ? nullptr : row.spellings.data());
        ASSERT_TRUE(shown.hasInstrumentReading);
        const InstrumentReading& reading = shown.instrument;
        EXPECT_STREQ(reading.noteText, row.noteText);
        EXPECT_STREQ(reading.noteText, sent.instrument.noteText);
        EXPECT_EQ(reading.noteNumber, sent.instrument.noteNumber);
        EXPECT_EQ(reading.targetHz, float(sent.instrument.targetHz));
        EXPECT_EQ(reading.deviationCents, sent.instrument.deviationCents);
        EXPECT_EQ(reading.stringNumber, row.stringNumber);
        EXPECT_EQ(reading.stringIndex, row.stringIndex);
        EXPECT_EQ(reading.stringCount, row.stringNumber > 0 ? row.stringCount : 0);
    }
}

// Ports that name no target, or a string the tuning the UI knows does not
// have (a reading of a tuning since changed), give no instrument reading;
// the note's reading stays.
TEST(TunerPorts, PortsThatNameNoTargetGiveNoInstrumentReading)
{
    InstrumentChoice guitar;
    guitar.tuningIndex = tuningChoiceIndex("guitar-standard");
    const struct {
        const char* what;
        float ReadoutPorts::*port;
        float value;
        int stringCount;
    } rows[] = {
        {"no target frequency", &ReadoutPorts::targetFrequency, 0.0f, 6},
        {"a target frequency not a number", &ReadoutPorts::targetFrequency, NAN, 6},
        {"an infinite target frequency", &ReadoutPorts::targetFrequency, INFINITY, 6},
        {"a target note past 127", &ReadoutPorts::targetNote, 128.0f, 6},
        {"a target note not a number", &ReadoutPorts::targetNote, NAN, 6},
        {"a deviation past the range", &ReadoutPorts::targetDeviation, 6001.0f, 6},
        {"a deviation not a number", &ReadoutPorts::targetDeviation, NAN, 6},
        {"string 5 of a tuning of 4", &ReadoutPorts::stringNumber, 5.0f, 4},
        {"a string while the UI knows no tuning", &ReadoutPorts::stringNumber, 1.0f, 0},
        {"a string not a number", &ReadoutPorts::stringNumber, NAN, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ReadoutPorts ports;
        storeReadout(instrumentReadingOf(330.0, guitar), 330.0f, 0.5f, ports);
        ASSERT_TRUE(readoutFromPorts(ports, 6).hasInstrumentReading);
        ports.*row.port = row.value;
        const ReadoutResult shown = readoutFromPorts(ports, row.stringCount);
        EXPECT_EQ(shown.kind, ReadoutKind::Reading);
        EXPECT_FALSE(shown.hasInstrumentReading);
    }
}

// The deviation port keeps to its range; a status clears the reading, and
// a readout of nothing new leaves it.
TEST(TunerPorts, TheInstrumentsPortsKeepToTheirRangeAndClearWithAStatus)
{
    ReadoutResult far = instrumentReadingOf(440.0, InstrumentChoice{});
    far.instrument.deviationCents = 7000.0f;
    ReadoutPorts ports;
    storeReadout(far, 440.0f, 0.5f, ports);
    EXPECT_EQ(ports.targetDeviation, kFurthestTargetCents);
    far.instrument.deviationCents = -7000.0f;
    storeReadout(far, 440.0f, 0.5f, ports);
    EXPECT_EQ(ports.targetDeviation, -kFurthestTargetCents);

    storeReadout(ReadoutResult{}, 440.0f, 0.5f, ports);
    EXPECT_EQ(ports.targetNote, 69.0f) << "nothing new keeps the reading";
    ReadoutResult noSignal;
    setStatus(noSignal, ReadoutStatus::NoSignal);
    storeReadout(noSignal, 0.0f, 0.0f, ports);
    EXPECT_EQ(ports.stringNumber, 0.0f);
    EXPECT_EQ(ports.targetNote, 0.0f);
    EXPECT_EQ(ports.targetFrequency, 0.0f);
    EXPECT_EQ(ports.targetDeviation, 0.0f);
    EXPECT_FALSE(readoutFromPorts(ports).hasInstrumentReading);
}

// A strum reading of guitar-standard (tuning order, low E first): E2 +1.5,
// G3 -62.5 (within the ports' range),
// E4 +150 (clamped to +100); A2, D3, B3 silent.
StrumReading guitarStrumReading()
{
    StrumReading reading;
    reading.active = true;
    reading.stringCount = 6;
    reading.strings[0] = {true, 82.48f, 1.5f};
    reading.strings[3] = {true, 189.0f, -62.5f};
    reading.strings[5] = {true, 358.0f, 150.0f};
    return reading;
}

TEST(TunerPorts, AStrumsStringsGoToTheirPortsAsPlayersCountThem)
{
    ReadoutResult sent = readingOf(82.5f, kDefaultReferenceHz, 0.3f);
    sent.hasStrumReading = true;
    sent.strum = guitarStrumReading();
    ReadoutPorts ports;
    ports.stringSounding.fill(7.0f);  // whatever was there before
    ports.stringDeviation.fill(7.0f);
    storeReadout(sent, 82.5f, 0.3f, ports);
    // String 1 is the high E (the tuning's last), 6 the low E; 7 is none.
    const float sounding[kMostStrumStrings] = {1, 0, 1, 0, 0, 1, 0};
    const float deviation[kMostStrumStrings] = {100.0f, 0, -62.5f, 0, 0, 1.5f, 0};
    for (int number = 1; number <= kMostStrumStrings; ++number) {
        EXPECT_EQ(ports.stringSounding[size_t(number - 1)], sounding[number - 1]) << number;
        EXPECT_EQ(ports.stringDeviation[size_t(number - 1)], deviation[number - 1]) << number;
    }
    EXPECT_EQ(stringSoundingPort(1), 21u);
    EXPECT_EQ(stringDeviationPort(1), 22u);
    EXPECT_EQ(stringSoundingPort(6), 31u);
    EXPECT_EQ(stringDeviationPort(7), 34u);
    EXPECT_EQ(kPreciseTunerPortCount, 35u);

    // Back, in the tuning's order, with frequencies from the targets.
    const float targetsHz[] = {82.41f, 110.0f, 146.83f, 196.0f, 246.94f, 329.63f};
    const ReadoutResult back = readoutFromPorts(ports, 6, true, targetsHz);
    ASSERT_TRUE(back.hasStrumReading);
    ASSERT_TRUE(back.strum.active);
    ASSERT_EQ(back.strum.stringCount, 6);
    const bool soundingInOrder[] = {true, false, false, true, false, true};
    const float deviationInOrder[] = {1.5f, 0, 0, -62.5f, 0, 100.0f};
    for (size_t index = 0; index < 6; ++index) {
        const StringReading& string = back.strum.strings[index];
        EXPECT_EQ(string.sounding, soundingInOrder[index]) << index;
        EXPECT_FLOAT_EQ(string.deviationCents, deviationInOrder[index]) << index;
        const double wantedHz =
            soundingInOrder[index]
                ? targetsHz[index] * std::pow(2.0, deviationInOrder[index] / 1200.0)
                : 0.0;
        EXPECT_NEAR(string.frequencyHz, wantedHz, 1e-3) << index;
    }
    EXPECT_EQ(back.kind, ReadoutKind::Reading) << "the single note stays beside the strum";
}

TEST(TunerPorts, NoStrumReadingClearsTheStringsAndNoneComesBack)
{
    const struct {
        const char* what;
        bool hasStrumReading;
        bool active;
        ReadoutKind kind;
    } rows[] = {
        {"no strum read", false, true, ReadoutKind::Reading},
        {"an inactive strum analysis", true, false, ReadoutKind::Reading},
        {"a status", false, true, ReadoutKind::Status},
        {"nothing new", false, true, ReadoutKind::Nothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ReadoutResult strummed = readingOf(82.5f, kDefaultReferenceHz, 0.3f);
        strummed.hasStrumReading = true;
        strummed.strum = guitarStrumReading();
        ReadoutPorts ports;
        storeReadout(strummed, 82.5f, 0.3f, ports);
        ASSERT_EQ(ports.stringSounding[0], 1.0f);

        ReadoutResult next = row.kind == ReadoutKind::Status ? statusOf(ReadoutStatus::NoSignal)
                                                             : readingOf(82.5f, 440.0f, 0.3f);
        next.kind = row.kind;
        next.hasStrumReading = row.hasStrumReading;
        next.strum = guitarStrumReading();
        next.strum.active = row.active;
        storeReadout(next, 82.5f, 0.3f, ports);
        for (int number = 1; number <= kMostStrumStrings; ++number) {
            EXPECT_EQ(ports.stringSounding[size_t(number - 1)], 0.0f) << number;
            EXPECT_EQ(ports.stringDeviation[size_t(number - 1)], 0.0f) << number;
        }
    }

    // The UI rebuilds a strum only while strum is on in a tuning of 1 to 7
    // strings; a sounding port with a deviation that is not a number reads
    // as not sounding.
    ReadoutPorts ports;
    ports.stringSounding.fill(1.0f);
    ports.stringDeviation.fill(5.0f);
    ports.stringDeviation[1] = NAN;
    EXPECT_FALSE(readoutFromPorts(ports, 6, false).hasStrumReading) << "strum off";
    EXPECT_FALSE(readoutFromPorts(ports, 0, true).hasStrumReading) << "chromatic";
    EXPECT_FALSE(readoutFromPorts(ports, 8, true).hasStrumReading) << "eight strings";
    const ReadoutResult four = readoutFromPorts(ports, 4, true);
    ASSERT_TRUE(four.hasStrumReading);
    EXPECT_EQ(four.strum.stringCount, 4);
    EXPECT_TRUE(four.strum.strings[0].sounding) << "string 4";
    EXPECT_FALSE(four.strum.strings[2].sounding) << "string 2, whose deviation is no number";
    EXPECT_EQ(four.strum.strings[3].frequencyHz, 0.0f) << "no target known, no frequency";
    EXPECT_FALSE(four.strum.strings[4].sounding) << "past the tuning's strings";
}

}  // namespace
