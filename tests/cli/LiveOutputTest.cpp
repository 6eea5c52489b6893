// The pieces of tuner-cli's live mode that need no device: the terminal line
// and the choice of a device.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CaptureDeviceChoice.hpp"
#include "cli/TerminalLineOutput.hpp"

namespace {

// A cell spans 5 units of deviation, so the expected cell is (deviation + 50) / 5 rounded to the
// nearest: -47.6 gives 0.48 and cell 0, -47.4 gives 0.52 and cell 1.
TEST(TerminalLine, PutsTheNeedleMarkerInTheCellNearestTheDeviation)
{
    struct Case {
        float deviation;
        int cell;  // 0 = -50 ... 10 = 0 ... 20 = +50
    };
    // The pairs around -47.5 and 2.5 pin the rounding on both sides of zero; 75 and -80 lie off
    // the scale and must stay in the end cells, not write outside the brackets.
    const Case cases[] = {{-50.0f, 0}, {-47.6f, 0}, {-47.4f, 1}, {-25.0f, 5},
                          {-0.4f, 10}, {0.0f, 10},  {2.4f, 10},  {2.6f, 11},
                          {24.0f, 15}, {49.9f, 20}, {75.0f, 20}, {-80.0f, 0}};
    for (const Case& c : cases) {
        std::string expected = "[----------|----------]";
        // Index 0 is the opening bracket, hence the 1. At cell 10 the marker replaces the centre
        // bar.
        expected[static_cast<size_t>(1 + c.cell)] = '*';
        EXPECT_EQ(cli::renderNeedle(true, c.deviation), expected) << c.deviation;
    }
    // With the needle off the deviation is ignored, even a valid one such as 12.
    EXPECT_EQ(cli::renderNeedle(false, 12.0f), "[----------|----------]");
}

TEST(TerminalLine, ShowsTheMeterInTenths)
{
    struct Case {
        float meter;
        const char* bar;
    };
    // Tenths are rounded, not cut off: 0.04 fills no cell, 0.06 fills one and 0.96 all ten. Values
    // outside 0 to 1 are held to the ends, and NaN, which fails every ordered comparison, must
    // still give an empty bar.
    const Case cases[] = {{0.0f, "[..........]"},
                          {0.04f, "[..........]"},
                          {0.06f, "[#.........]"},
                          {0.9f, "[#########.]"},
                          {0.96f, "[##########]"},
                          {1.0f, "[##########]"},
                          {1.7f, "[##########]"},
                          {-0.3f, "[..........]"},
                          {std::numeric_limits<float>::quiet_NaN(), "[..........]"}};
    for (const Case& c : cases) {
        EXPECT_EQ(cli::renderMeter(c.meter), c.bar) << c.meter;
    }
}

TEST(TerminalLine, LaysOutTheLinesTheNeedleAndTheMeterInColumns)
{
    // The first text is padded to 12 columns and the second to 14, so the needle starts at column
    // 26 whatever the texts' lengths.
    cli::TerminalView reading{"F=439.9Hz", "A  (4) -0%", true, -0.4f, 0.9f};
    EXPECT_EQ(cli::renderTerminalLine(reading),
              "F=439.9Hz   A  (4) -0%    [----------*----------]  level [#########.]");
    // Shorter texts and no needle: the brackets must stay in the same columns as for a reading.
    cli::TerminalView status{"No", "Signal", false, 0.0f, 0.0f};
    EXPECT_EQ(cli::renderTerminalLine(status),
              "No          Signal        [----------|----------]  level [..........]");
}

// What a terminal line of readings named as the instrument tuner names
// them shows for the reading and then a "No Signal" status, finished.
std::string terminalLinesOf(const tuner::ReadoutResult& reading,
                            std::optional<cli::StrumStrings> strumStrings = std::nullopt)
{
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    cli::TerminalLineOutput output(out, true, std::move(strumStrings));
    cli::SessionOutcome outcome;
    outcome.readout = reading;
    output.write(outcome);
    tuner::ReadoutResult status;
    tuner::setStatus(status, tuner::ReadoutStatus::NoSignal);
    outcome.readout = status;
    output.write(outcome);
    output.finish();
    std::rewind(out);
    char text[512] = {};
    text[std::fread(text, 1, sizeof text - 1, out)] = '\0';
    std::fclose(out);
    return text;
}

// Named as the instrument tuner names it, a reading shows its string, the
// deviation from the string's target to a tenth (the needle's too) and the
// frequency; a status shows its two words as before.
TEST(TerminalLine, ShowsAnInstrumentReadingAsStringDeviationAndFrequency)
{
    tuner::ReadoutResult reading;
    ASSERT_TRUE(tuner::setReading(reading, 82.47f));
    reading.meterValue = 0.7f;
    reading.hasInstrumentReading = true;
    std::snprintf(reading.instrument.noteText, sizeof reading.instrument.noteText, "E2");
    reading.instrument.stringNumber = 6;
    reading.instrument.deviationCents = -13.26f;  // as if tuned to a target off E2's
    EXPECT_EQ(terminalLinesOf(reading),
              "\rE2 string 6 -13.3 cents  82.47 Hz  [-------*--|----------]  level [#######...]"
              "\x1b[K"
              "\rNo          Signal        [----------|----------]  level [..........]\x1b[K\n");
}

// Reading strums, the line is every string of the tuning and the meter,
// whether the single note is a reading or a status.
TEST(TerminalLine, ShowsEveryStringOfAStrumAndTheMeter)
{
    tuner::ReadoutResult reading;
    ASSERT_TRUE(tuner::setReading(reading, 41.2f));
    reading.meterValue = 0.7f;
    reading.hasStrumReading = true;
    reading.strum.active = true;
    reading.strum.stringCount = 4;
    reading.strum.strings[0] = {true, 41.19f, -0.44f};
    reading.strum.strings[2] = {true, 73.6f, 12.06f};
    EXPECT_EQ(terminalLinesOf(reading, cli::StrumStrings(*tuner::Tuning::builtIn("bass-4").value)),
              "\rE1  -0.4  A1    --  D2 +12.1  G2    --  level [#######...]\x1b[K"
              "\rE1    --  A1    --  D2    --  G2    --  level [..........]\x1b[K\n");
}

TEST(DeviceChoice, FindsAListedDeviceByItsPcmNameOrItsOnlyDescription)
{
    // The second device's description is the first one's PCM name, so "alpha" matches both; the
    // twins share a description and differ only in PCM name.
    const std::vector<audio::CaptureDevice> listed = {
        {"alpha", "Alpha input"}, {"beta", "alpha"}, {"twin1", "Twin"}, {"twin2", "Twin"}};
    struct Case {
        const char* name;
        const char* pcmName;  // "" for an error
        const char* errorMentions;
    };
    const Case cases[] = {
        {"alpha", "alpha", ""},  // a PCM name wins over a description
        {"Alpha input", "alpha", ""},
        {"beta", "beta", ""},
        {"twin2", "twin2", ""},
        {"Twin", "", "'twin1', 'twin2'"},      // ambiguous: both candidates named
        {"alpha input", "", "'alpha input'"},  // descriptions match exactly
        {"Missing", "", "'Missing'"},
    };
    for (const Case& c : cases) {
        const cli::CaptureDeviceChoice choice = cli::chooseCaptureDevice(c.name, listed);
        EXPECT_EQ(choice.pcmName, c.pcmName) << c.name;
        // A failed choice leaves pcmName empty and puts the requested name, in quotes, into the
        // error; a successful one leaves the error empty.
        if (*c.pcmName == '\0') {
            EXPECT_NE(choice.error.find(c.errorMentions), std::string::npos) << choice.error;
            EXPECT_NE(choice.error.find(std::string("'") + c.name + "'"), std::string::npos)
                << choice.error;
            EXPECT_NE(choice.error.back(), '.') << choice.error;
        } else {
            EXPECT_EQ(choice.error, "") << c.name;
        }
    }
}

}  // namespace
