// The host's side of an LV2 UI's write function, as a test keeps it: every
// value written, with its port, in order.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace lv2test {

struct HostWrites {
    std::vector<std::pair<uint32_t, float>> writes;
    int badFormats = 0;  // writes of anything but one float in the float protocol
};

// An LV2UI_Write_Function whose controller is a HostWrites.
inline void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t bufferSize,
                        uint32_t protocol, const void* buffer)
{
    auto* host = static_cast<HostWrites*>(controller);
    if (bufferSize != sizeof(float) || protocol != 0) {
        ++host->badFormats;
        return;
    }
    host->writes.emplace_back(port, *static_cast<const float*>(buffer));
}

}  // namespace lv2test
