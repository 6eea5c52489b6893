// The LV2 worker interface of a TunerLv2Plugin built by a test itself (not
// through tonewise.so's descriptor), for Lv2HostWorker::attach: the handle
// is the TunerLv2Plugin.
#pragma once

#include <lv2/worker/worker.h>

#include "tuner/lv2/TunerLv2Plugin.hpp"

namespace lv2test {

inline const LV2_Worker_Interface* workerInterfaceOfPlugin()
{
    static const LV2_Worker_Interface interface = {
        [](LV2_Handle plugin, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
           uint32_t size, const void* data) {
            return static_cast<tuner::TunerLv2Plugin*>(plugin)->work(respond, handle, size, data);
        },
        [](LV2_Handle plugin, uint32_t size, const void* body) {
            return static_cast<tuner::TunerLv2Plugin*>(plugin)->workResponse(size, body);
        },
        nullptr,
    };
    return &interface;
}

// The host worker's schedule feature as TunerLv2Plugin's constructor takes it.
inline const LV2_Worker_Schedule* scheduleOf(const Lv2HostWorker& worker)
{
    return static_cast<const LV2_Worker_Schedule*>(worker.feature()->data);
}

}  // namespace lv2test
