/*
 * Resolves a device name in two passes over the list, first by PCM id and then by description, so
 * an id wins even over another device described by the same text.
 */
#include "CaptureDeviceChoice.hpp"

namespace cli {

CaptureDeviceChoice chooseCaptureDevice(const std::string& name,
                                        const std::vector<audio::CaptureDevice>& listed)
{
    CaptureDeviceChoice choice;
    for (const audio::CaptureDevice& device : listed) {
        if (device.id == name) {
            choice.pcmName = device.id;
            return choice;
        }
    }
    // Every match is collected instead of stopping at the first, because identical devices can
    // share a description. The pointers refer into listed, which outlives this vector.
    std::vector<const audio::CaptureDevice*> described;
    for (const audio::CaptureDevice& device : listed) {
        if (device.description == name) {
            described.push_back(&device);
        }
    }
    if (described.size() == 1) {
        choice.pcmName = described[0]->id;
    } else if (described.empty()) {
        choice.error = "No capture device '" + name +
                       "': ALSA knows no PCM of that name and no "
                       "device that --list-devices shows has that description";
    } else {
        std::string candidates;
        for (const audio::CaptureDevice* device : described) {
            // The separator carries the opening quote, so ids a and b give 'a', 'b'.
            candidates += (candidates.empty() ? "'" : ", '") + device->id + "'";
        }
        choice.error = "Capture device '" + name +
                       "' is ambiguous: " + std::to_string(described.size()) +
                       " devices have that description (" + candidates + "); give the PCM name";
    }
    return choice;
}

}  // namespace cli
