// A capture device as the system names it.
#pragma once

#include <string>

namespace audio {

struct CaptureDevice {
    std::string id;  // what Capture::Start opens; on ALSA the PCM name, e.g. "hw:CARD=PCH,DEV=0"
    std::string description;  // what a person reads, on one line
};

}  // namespace audio
