// The capture device list, read from ALSA through the tests' own
// configuration: which devices count, which qualify, and their order.
#include <gtest/gtest.h>

#include "host/AlsaDeviceList.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using testsupport::AlsaConfig;
using testsupport::TempDir;

// Scans ALSA for capture devices under configurations written by each test, and checks the count,
// the list and its order. A test describes its devices in an AlsaConfig, installs it and only then
// scans, because the scan sees what is installed at that moment. CaptureDeviceCount includes
// devices that refuse the capture format, whereas SuitableDevices holds just those that accept it.
// This helper reduces the list to its descriptions, in list order, for comparison.
std::vector<std::string> Descriptions(const host::AlsaDeviceList& list)
{
    std::vector<std::string> descriptions;
    for (const host::CaptureDevice& device : list.SuitableDevices()) {
        descriptions.push_back(device.description);
    }
    return descriptions;
}

class AlsaDeviceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_recording = m_dir.file("silence.raw");
        // The file has to exist before a test names it in a configuration, so it is written here,
        // as 8192 zero samples.
        testsupport::WriteRaw(m_recording, std::vector<int16_t>(4096 * 2, 0));
    }
    TempDir m_dir;
    std::string m_recording;
};

TEST_F(AlsaDeviceListTest, ListsSuitableDevicesByDescriptionIgnoringCaseAndLeavesOutNull)
{
    AlsaConfig config(m_dir);
    // The devices are added out of order and in mixed case. A plain byte comparison would put
    // "Paced test input" before "beta input".
    config.FileDevice("zeta", "zeta input", m_recording)
        .FileDevice("alpha", "Alpha input", m_recording)
        .FileDevice("beta", "beta input", m_recording)
        .TestDevice("paced", "Paced test input", "");
    config.Install();
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    EXPECT_EQ(list.CaptureDeviceCount(), 4);
    EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"Alpha input", "beta input",
                                                            "Paced test input", "zeta input"}));
    // Sorting must move the PCM name along with its description.
    EXPECT_EQ(list.SuitableDevices()[0].pcmName, "alpha");
}

TEST_F(AlsaDeviceListTest, DevicesThatRefuseTheFormatCountButAreNotListed)
{
    AlsaConfig config(m_dir);
    // Three of the four devices refuse for different reasons: one takes only A-law, one only 48
    // kHz, and one names a card that is not there.
    config.FileDevice("good", "Good input", m_recording)
        .Raw("pcm.alawonly {\n type alaw\n slave { pcm null format S16_LE }\n"
             " hint { show on description \"A-law only\" }\n}")
        .TestDevice("rate48k", "48 kHz only", "rate 48000")
        .Raw("pcm.nocard {\n type hw\n card 9\n hint { show on description \"No such card\" }\n}");
    config.Install();
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    EXPECT_EQ(list.CaptureDeviceCount(), 4);
    EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"Good input"}));

    struct Case {
        const char* pcmName;
        bool accepted;
    };
    // The format check is also asked directly, by PCM name. A name that is in no configuration has
    // to give false too.
    for (const Case c : {Case{"good", true}, Case{"alawonly", false}, Case{"rate48k", false},
                         Case{"nocard", false}, Case{"nonexistent", false}}) {
        EXPECT_EQ(host::AcceptsCaptureFormat(c.pcmName), c.accepted) << c.pcmName;
    }
}

TEST_F(AlsaDeviceListTest, EqualDescriptionsAreAllListedAndLinesAreFolded)
{
    AlsaConfig config(m_dir);
    // "second" is added before "first", so ordering equal descriptions by PCM name would show up
    // below.
    config.FileDevice("second", "Same name", m_recording)
        .FileDevice("first", "Same name", m_recording)
        .FileDevice("twolines", "Card name\nDevice name", m_recording);
    config.Install();
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    // The indexing further down needs three entries, so a shorter list ends the test here.
    ASSERT_EQ(list.SuitableDevices().size(), 3u);
    EXPECT_EQ(Descriptions(list),
              (std::vector<std::string>{"Card name Device name", "Same name", "Same name"}));
    // Equal descriptions keep ALSA's order.
    EXPECT_EQ(list.SuitableDevices()[1].pcmName, "second");
    EXPECT_EQ(list.SuitableDevices()[2].pcmName, "first");
}

TEST_F(AlsaDeviceListTest, TheStockConfigurationOfAMachineWithoutSoundCardsHasNoCaptureDevice)
{
    AlsaConfig(m_dir).Install();  // only /usr/share/alsa/alsa.conf: just "null"
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    // The null device is left out of the count as well, not only out of the list.
    EXPECT_EQ(list.CaptureDeviceCount(), 0);
    EXPECT_TRUE(list.SuitableDevices().empty());
}

TEST_F(AlsaDeviceListTest, AllDevicesRefusingLeavesAnEmptyListButACount)
{
    AlsaConfig config(m_dir);
    config.TestDevice("rate48k", "48 kHz only", "rate 48000");
    config.Install();
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    // The count of 1 is what tells this situation from a machine with no capture device at all.
    EXPECT_EQ(list.CaptureDeviceCount(), 1);
    EXPECT_TRUE(list.SuitableDevices().empty());
}

}  // namespace
