// The pieces of tuner-cli's live mode that need no device: the mix to mono
// against tunerhost's own, the terminal line, and the choice of a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/CaptureDeviceChoice.hpp"
#include "cli/LiveCapture.hpp"
#include "cli/TerminalLineOutput.hpp"
#include "host/PluginWnd.hpp"
#include "tests/host/support/FixturePlugin.hpp"

namespace {

TEST(LiveMix, MixesEveryFrameBitForBitAsTunerhostHandsItToThePlugin)
{
    // Extremes, cancelling pairs, one-sided and small values, and a ramp.
    std::vector<int16_t> stereo = {32767, 32767, -32768, -32768, 32767, -32768, -32768, 0,
                                   0,     1,     -1,     0,      12345, -12345, 16384,  16384};
    for (int i = 0; i < 1024; ++i) {
        stereo.push_back(static_cast<int16_t>(i * 61 - 31000));
        stereo.push_back(static_cast<int16_t>(17 - i * 29));
    }
    const int frames = static_cast<int>(stereo.size() / 2);

    hosttest::FixturePlugin fixture("fixture-recorder");
    host::CPluginWnd plugin;
    ASSERT_TRUE(plugin.LoadPlugin(fixture.path().c_str()));
    ASSERT_TRUE(plugin.Resume(4096, 44100.0f));
    plugin.Process(frames, stereo.data());
    const std::vector<float> fromTunerhost = fixture.Samples();
    plugin.UnloadPlugin();

    std::vector<float> mixed(static_cast<size_t>(frames));
    cli::mixStereoToMono(stereo.data(), frames, mixed.data());
    ASSERT_EQ(fromTunerhost.size(), mixed.size());
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(mixed[i], fromTunerhost[i])
            << "frame " << i << ": " << stereo[2 * i] << ", " << stereo[2 * i + 1];
    }
    // The sum is not halved: two full-scale channels make about 2.
    EXPECT_NEAR(mixed[0], 2.0f, 1e-6f);
    EXPECT_NEAR(mixed[2], -1.0f / 32767.0f, 1e-9f);
}

TEST(TerminalLine, PutsTheNeedleMarkerInTheCellNearestTheDeviation)
{
    struct Case {
        float deviation;
        int cell;  // 0 = -50 ... 10 = 0 ... 20 = +50
    };
    const Case cases[] = {{-50.0f, 0}, {-47.6f, 0}, {-47.4f, 1}, {-25.0f, 5},
                          {-0.4f, 10}, {0.0f, 10},  {2.4f, 10},  {2.6f, 11},
                          {24.0f, 15}, {49.9f, 20}, {75.0f, 20}, {-80.0f, 0}};
    for (const Case& c : cases) {
        std::string expected = "[----------|----------]";
        expected[static_cast<size_t>(1 + c.cell)] = '*';
        EXPECT_EQ(cli::renderNeedle(true, c.deviation), expected) << c.deviation;
    }
    EXPECT_EQ(cli::renderNeedle(false, 12.0f), "[----------|----------]");
}

TEST(TerminalLine, ShowsTheMeterInTenths)
{
    struct Case {
        float meter;
        const char* bar;
    };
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
    cli::TerminalView reading{"F=439.9Hz", "A  (4) -0%", true, -0.4f, 0.9f};
    EXPECT_EQ(cli::renderTerminalLine(reading),
              "F=439.9Hz   A  (4) -0%    [----------*----------]  level [#########.]");
    cli::TerminalView status{"No", "Signal", false, 0.0f, 0.0f};
    EXPECT_EQ(cli::renderTerminalLine(status),
              "No          Signal        [----------|----------]  level [..........]");
}

TEST(DeviceChoice, FindsAListedDeviceByItsPcmNameOrItsOnlyDescription)
{
    const std::vector<host::CaptureDevice> listed = {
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
