// A readout through the output ports and back: what the UI rebuilds from
// the ports is what the plug-in's readout was, line for line and to the
// needle's value, and the note ports name the note as a host expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

        const ReadoutResult shown =
            readoutFromPorts(ports.status, ports.frequency, ports.level, row.referenceHz);
        EXPECT_EQ(shown.kind, ReadoutKind::Reading);
        EXPECT_STREQ(shown.firstLine, sent.firstLine);
        EXPECT_STREQ(shown.secondLine, sent.secondLine);
        EXPECT_EQ(shown.needleValueCents, sent.needleValueCents);
        EXPECT_EQ(shown.meterValue, sent.meterValue);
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
        const ReadoutResult shown = readoutFromPorts(ports.status, ports.frequency, 0.0f, 440.0f);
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
    // Port values out of range, or not numbers, show "Not" "Active"; a
    // reading of a frequency without a name shows "Not" "Detected".
    for (float status : {-1.0f, 5.0f, NAN}) {
        const ReadoutResult shown = readoutFromPorts(status, 440.0f, NAN, 440.0f);
        EXPECT_STREQ(shown.secondLine, "Active") << status;
        EXPECT_EQ(shown.meterValue, 0.0f);
    }
    const ReadoutResult unnamed =
        readoutFromPorts(float(ReadoutStatus::Reading), 0.0f, 2.0f, 440.0f);
    EXPECT_STREQ(unnamed.secondLine, "Detected");
    EXPECT_EQ(unnamed.meterValue, 1.0f);
}

TEST(TunerPorts, TheReferenceIsTakenIntoItsRangeAsTheAnalysisTakesIt)
{
    const ReadoutResult sent = readingOf(475.0f, 480.0f, 0.5f);
    const ReadoutResult shown =
        readoutFromPorts(float(ReadoutStatus::Reading), 475.0f, 0.5f, 9000.0f);
    EXPECT_STREQ(shown.secondLine, sent.secondLine);
    EXPECT_EQ(shown.needleValueCents, sent.needleValueCents);
}

}  // namespace
