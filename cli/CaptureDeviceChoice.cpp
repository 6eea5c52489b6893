#include "CaptureDeviceChoice.hpp"

namespace cli {

CaptureDeviceChoice chooseCaptureDevice(const std::string& name,
                                        const std::vector<host::CaptureDevice>& listed)
{
    CaptureDeviceChoice choice;
    for (const host::CaptureDevice& device : listed) {
        if (device.pcmName == name) {
            choice.pcmName = device.pcmName;
            return choice;
        }
    }
    std::vector<const host::CaptureDevice*> described;
    for (const host::CaptureDevice& device : listed) {
        if (device.description == name) {
            described.push_back(&device);
        }
    }
    if (described.size() == 1) {
        choice.pcmName = described[0]->pcmName;
    } else if (described.empty()) {
        choice.error = "No capture device '" + name +
                       "': ALSA knows no PCM of that name and no "
                       "device that --list-devices shows has that description";
    } else {
        std::string candidates;
        for (const host::CaptureDevice* device : described) {
            candidates += (candidates.empty() ? "'" : ", '") + device->pcmName + "'";
        }
        choice.error = "Capture device '" + name +
                       "' is ambiguous: " + std::to_string(described.size()) +
                       " devices have that description (" + candidates + "); give the PCM name";
    }
    return choice;
}

}  // namespace cli
