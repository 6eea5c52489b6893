/*
 * Turns the device list into the rows of the combo box and decides whether the user has a choice
 * to make: a lone device gets a locked box and an immediate start, everything else the select line
 * first.
 */
#include "host/core/DeviceMenu.hpp"

namespace host {

const char kAudioSelectLine[] = "-- Audio select --";

namespace {

DeviceMenu MenuWithSelectLine(const std::vector<audio::CaptureDevice>& devices)
{
    DeviceMenu menu;
    menu.entries.push_back(DeviceMenuEntry{std::string(), kAudioSelectLine});
    for (const audio::CaptureDevice& device : devices) {
        menu.entries.push_back(DeviceMenuEntry{device.id, device.description});
    }
    return menu;
}

}  // namespace

DeviceMenu BuildDeviceMenu(const std::vector<audio::CaptureDevice>& devices)
{
    // An empty list comes here too: the box then holds the select line alone and stays enabled.
    if (devices.size() != 1) {
        return MenuWithSelectLine(devices);
    }
    DeviceMenu menu;
    menu.entries.push_back(DeviceMenuEntry{devices[0].id, devices[0].description});
    menu.enabled = false;
    menu.startsAtOnce = true;
    return menu;
}

DeviceMenu BuildDeviceMenuAfterFailure(const std::vector<audio::CaptureDevice>& devices)
{
    return MenuWithSelectLine(devices);
}

}  // namespace host
