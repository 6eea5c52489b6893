// The capture device list, read from ALSA through the tests' own
// configuration: which devices count, which qualify, and their order; and
// what the probes of one device say.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Capture.hpp"
#include "audio/internal/AlsaSoundServer.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using testsupport::AlsaConfig;
using testsupport::TempDir;

// Checks how the capture devices are listed and probed, against configurations in which each
// device's fate is set beforehand. A test describes its devices, installs the configuration and
// then scans, comparing the counts and the descriptions, which this helper pulls out in list
// order. The probes that take a single device name are checked against the same configurations.
// The last test needs a socket as well, and an environment variable that points the pulse plug-in
// at it.
std::vector<std::string> Descriptions(const audio::CaptureDeviceList& list)
{
    std::vector<std::string> descriptions;
    for (const audio::CaptureDevice& device : list.suitable) {
        descriptions.push_back(device.description);
    }
    return descriptions;
}

class AlsaDeviceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file devices need something to read; 4096 stereo frames of silence will do, as only
        // the format and the opening matter here. Each test still installs its own configuration.
        m_recording = m_dir.file("silence.raw");
        testsupport::WriteRaw(m_recording, std::vector<int16_t>(4096 * 2, 0));
    }
    TempDir m_dir;
    std::string m_recording;
};

TEST_F(AlsaDeviceListTest, ListsSuitableDevicesByDescriptionIgnoringCaseAndLeavesOutNull)
{
    AlsaConfig config(m_dir);
    config.FileDevice("zeta", "zeta input", m_recording)
        .FileDevice("alpha", "Alpha input", m_recording)
        .FileDevice("beta", "beta input", m_recording)
        .TestDevice("paced", "Paced test input", "");
    config.Install();
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    EXPECT_EQ(list.deviceCount, 4);
    // The devices are configured in another order, and a plain byte comparison would put "Paced"
    // before "beta", so only sorting without regard to case gives this list.
    EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"Alpha input", "beta input",
                                                            "Paced test input", "zeta input"}));
    EXPECT_EQ(list.suitable[0].id, "alpha");
}

TEST_F(AlsaDeviceListTest, DevicesThatRefuseTheFormatOrCannotOpenAreCountedApartAndNotListed)
{
    AlsaConfig config(m_dir);
    config.FileDevice("good", "Good input", m_recording)
        .Raw("pcm.alawonly {\n type alaw\n slave { pcm null format S16_LE }\n"
             " hint { show on description \"A-law only\" }\n}")
        .TestDevice("rate48k", "48 kHz only", "rate 48000")
        .Raw("pcm.nocard {\n type hw\n card 9\n hint { show on description \"No such card\" }\n}");
    config.Install();
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    // The four are one good device, two that refuse and one that can't be opened; each falls into
    // just one of the groups.
    EXPECT_EQ(list.deviceCount, 4);
    EXPECT_EQ(list.refusingCount, 2);  // A-law only, 48 kHz only
    EXPECT_EQ(list.unopenedCount, 1);  // no such card
    EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"Good input"}));

    struct Case {
        const char* pcmName;
        bool accepted;
    };
    // This probe answers yes or no only: a device that refuses the format, one that can't be
    // opened and a name that isn't configured all give false, where the scan counts the first two
    // apart.
    for (const Case c : {Case{"good", true}, Case{"alawonly", false}, Case{"rate48k", false},
                         Case{"nocard", false}, Case{"nonexistent", false}}) {
        EXPECT_EQ(audio::AcceptsCaptureFormat(c.pcmName), c.accepted) << c.pcmName;
    }
}

TEST_F(AlsaDeviceListTest, EqualDescriptionsAreAllListedAndLinesAreFolded)
{
    AlsaConfig config(m_dir);
    // The ids are given in an order that sorting by id would reverse, so a tie broken by id would
    // show. The line break in the third description has to become a single space.
    config.FileDevice("second", "Same name", m_recording)
        .FileDevice("first", "Same name", m_recording)
        .FileDevice("twolines", "Card name\nDevice name", m_recording);
    config.Install();
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    ASSERT_EQ(list.suitable.size(), 3u);
    EXPECT_EQ(Descriptions(list),
              (std::vector<std::string>{"Card name Device name", "Same name", "Same name"}));
    // Equal descriptions keep ALSA's order.
    EXPECT_EQ(list.suitable[1].id, "second");
    EXPECT_EQ(list.suitable[2].id, "first");
}

TEST_F(AlsaDeviceListTest, TheStockConfigurationOfAMachineWithoutSoundCardsHasNoCaptureDevice)
{
    AlsaConfig(m_dir).Install();  // only /usr/share/alsa/alsa.conf: just "null"
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    EXPECT_EQ(list.deviceCount, 0);
    EXPECT_TRUE(list.suitable.empty());
}

TEST_F(AlsaDeviceListTest, AllDevicesRefusingLeavesAnEmptyListButACount)
{
    AlsaConfig config(m_dir);
    config.TestDevice("rate48k", "48 kHz only", "rate 48000");
    config.Install();
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    // The count is what tells this case from a machine with no devices at all, where the list is
    // just as empty but the count is 0.
    EXPECT_EQ(list.deviceCount, 1);
    EXPECT_TRUE(list.suitable.empty());
}

TEST_F(AlsaDeviceListTest, ABusyDeviceIsKnownAndSaysWhyItDoesNotOpen)
{
    const std::string busy = m_dir.file("busy");
    AlsaConfig config(m_dir);
    config.FileDevice("free", "Free input", m_recording)
        .TestDevice("busy", "Busy input", "busy_while \"" + busy + "\"");
    config.Install();
    // The device reports itself busy while this file exists, so it is configured first and made
    // busy afterwards.
    testsupport::WriteFile(busy, "");
    struct Case {
        const char* id;
        bool known;
        std::string openFailure;
    };
    // A busy device stays known although it can't be opened, so being known must not depend on a
    // successful open. For the free device the probe meets no error to report and falls back to a
    // general text.
    const Case cases[] = {
        {"free", true, "the device refused to open"},  // it opens now
        {"busy", true, audio::CaptureErrorText(-EBUSY)},
        {"nonexistent", false, audio::CaptureErrorText(-ENOENT)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio::IsCaptureDeviceId(c.id), c.known) << c.id;
        EXPECT_EQ(audio::OpenFailureText(c.id), c.openFailure) << c.id;
    }
    // The table above compares CaptureErrorText with its own result, so the wording is pinned down
    // once here.
    EXPECT_EQ(audio::CaptureErrorText(-EBUSY), "Device or resource busy");
}

// A PulseAudio server that is not PipeWire's keeps its own name: here the
// socket's listener is this test program. With nobody listening the pulse
// plug-in's input is PulseAudio's too. (tests/audio/PipeWireCaptureTest has
// pipewire-pulse answer instead.)
TEST_F(AlsaDeviceListTest, APulseServerThatIsNotPipeWiresKeepsItsName)
{
    AlsaConfig(m_dir).PulseAudioDevices().Install();
    const std::string socketPath = m_dir.file("native");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // The test never accepts a connection: on a Unix socket a client's connect succeeds as soon as
    // it is queued in the listener's backlog.
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, to leave room for the terminating zero that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "a listener" : "nobody listening");
        // In the second round the path gets ".none" appended, a name no socket is bound to, so the
        // connection fails while the listener stays open.
        setenv("PULSE_SERVER", ("unix:" + socketPath + (listening ? "" : ".none")).c_str(), 1);
        for (const char* name : {"pulse", "default"}) {
            const audio::SoundServerInput input = audio::SoundServerInputOf(name);
            EXPECT_EQ(input.server, "PulseAudio") << name;
            // Both names lead to the same server, but only "pulse" counts as the server's own
            // name.
            EXPECT_EQ(input.isServerName, std::string(name) == "pulse") << name;
        }
    }
    // The environment belongs to the whole process, so the variable would otherwise carry over
    // into later tests.
    unsetenv("PULSE_SERVER");
    close(listener);
}

}  // namespace
