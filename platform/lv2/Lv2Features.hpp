// The features a host hands an LV2 plug-in or UI at instantiation: a
// null-terminated array of (URI, data) pairs. Plug-ins of any format share
// this lookup; nothing here knows a particular plug-in.
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace lv2 {

// The data of the feature named uri, or null when the host did not offer it
// (features itself may be null).
inline void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    if (features == nullptr)
        return nullptr;
    for (const LV2_Feature* const* feature = features; *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    }
    return nullptr;
}

}  // namespace lv2
