// Which ALSA PCM a --device NAME means when ALSA knows no PCM of that name:
// a device of the list (the devices --list-devices shows) named by its
// description. tuner-cli asks this only for such a NAME, which spares a
// device given by its PCM name (listed or not, e.g. "hw:1,0" or "default")
// the probe of every device that building the list takes.
#pragma once

#include <string>
#include <vector>

#include "audio/CaptureDevice.hpp"

namespace cli {

struct CaptureDeviceChoice {
    std::string pcmName;  // empty when none or more than one device fits
    std::string error;    // then: one line naming NAME (and the candidates)
};

// The listed device whose PCM name is NAME, else the one listed device whose
// description is NAME. No such device, or several with that description,
// is an error.
CaptureDeviceChoice chooseCaptureDevice(const std::string& name,
                                        const std::vector<audio::CaptureDevice>& listed);

}  // namespace cli
