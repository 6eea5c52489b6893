// What the main dialog's device combo box holds, and whether a capture
// starts on its own, for a given list of suitable devices.
#pragma once

#include <string>
#include <vector>

#include "audio/CaptureDevice.hpp"

namespace host {

// The first line of the box when there is a choice to make; choosing it
// changes nothing.
extern const char kAudioSelectLine[];

struct DeviceMenuEntry {
    std::string deviceId;  // empty for the "-- Audio select --" line
    std::string text;
};

struct DeviceMenu {
    std::vector<DeviceMenuEntry> entries;
    int selectedIndex = 0;
    bool enabled = true;
    // Exactly one device: it is selected, the box is disabled and capture
    // starts from it at once, with no "-- Audio select --" line.
    bool startsAtOnce = false;
};

// devices in the order they are to appear (the device list sorts them).
DeviceMenu BuildDeviceMenu(const std::vector<audio::CaptureDevice>& devices);

// After a capture failed to start or stopped working: every device with the
// "-- Audio select --" line on top, selected, and the box enabled, so that
// the user can pick again (the same device included, a single one too).
DeviceMenu BuildDeviceMenuAfterFailure(const std::vector<audio::CaptureDevice>& devices);

}  // namespace host
