// What the main dialog's device box holds for a list of suitable devices,
// and whether a capture starts on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/DeviceMenu.hpp"

namespace {

// afterFailure chooses the function under test: BuildDeviceMenuAfterFailure if true,
// BuildDeviceMenu if not. enabled and startsAtOnce are opposites in each case: the box is locked
// just when its single device starts unasked.
struct MenuCase {
    const char* situation;
    std::vector<audio::CaptureDevice> devices;
    bool afterFailure;
    std::vector<std::string> texts;  // the box's lines, top to bottom
    bool enabled;
    bool startsAtOnce;
};

TEST(DeviceMenu, HoldsTheSelectLineUnlessASingleDeviceStartsAtOnce)
{
    const std::vector<audio::CaptureDevice> one = {{"fifo", "Fifo device"}};
    const std::vector<audio::CaptureDevice> two = {{"hw:1", "Alpha input"}, {"hw:0", "beta input"}};
    const MenuCase cases[] = {
        {"one device", one, false, {"Fifo device"}, false, true},
        {"two devices",
         two,
         false,
         {"-- Audio select --", "Alpha input", "beta input"},
         true,
         false},
        {"no device", {}, false, {"-- Audio select --"}, true, false},
        {"one device after a failure",
         one,
         true,
         {"-- Audio select --", "Fifo device"},
         true,
         false},
        {"two devices after a failure",
         two,
         true,
         {"-- Audio select --", "Alpha input", "beta input"},
         true,
         false},
    };
    for (const MenuCase& c : cases) {
        const host::DeviceMenu menu = c.afterFailure ? host::BuildDeviceMenuAfterFailure(c.devices)
                                                     : host::BuildDeviceMenu(c.devices);
        std::vector<std::string> texts;
        for (const host::DeviceMenuEntry& entry : menu.entries) {
            texts.push_back(entry.text);
        }
        // Fatal, because the indexing below relies on it: with the expected number of lines the
        // unsigned subtraction cannot wrap and the indices stay in range.
        ASSERT_EQ(texts, c.texts) << c.situation;
        // The select line starts nothing; each device's line starts its device.
        const size_t firstDevice = menu.entries.size() - c.devices.size();
        // firstDevice counts the lines above the devices: 3 - 2 = 1 for two devices and 1 - 0 = 1
        // for none, but 1 - 1 = 0 for a single device that starts at once, which has no select
        // line.
        if (firstDevice == 1) {
            EXPECT_EQ(menu.entries[0].deviceId, "") << c.situation;
        }
        for (size_t i = 0; i < c.devices.size(); ++i) {
            EXPECT_EQ(menu.entries[firstDevice + i].deviceId, c.devices[i].id) << c.situation;
        }
        EXPECT_EQ(menu.selectedIndex, 0) << c.situation;
        EXPECT_EQ(menu.enabled, c.enabled) << c.situation;
        EXPECT_EQ(menu.startsAtOnce, c.startsAtOnce) << c.situation;
    }
}

}  // namespace
