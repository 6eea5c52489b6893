// The features a host hands an LV2 plug-in or UI at instantiation: a
// null-terminated array of (URI, data) pairs. Plug-ins of any format share
// this lookup; nothing here knows a particular plug-in.
#pragma once

#include <lv2/core/lv2.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lv2 {

// The feature named uri, or null when the host did not offer it (features
// itself may be null).
inline const LV2_Feature* featureNamed(const LV2_Feature* const* features, const char* uri)
{
    if (features == nullptr)
        return nullptr;
    for (const LV2_Feature* const* feature = features; *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, uri) == 0)
            return *feature;
    }
    return nullptr;
}

// The data of the feature named uri, or null when the host did not offer it.
inline void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    const LV2_Feature* feature = featureNamed(features, uri);
    return feature != nullptr ? feature->data : nullptr;
}

// Whether the host offers the feature named uri, for a feature that comes
// without data (ui:idleInterface: the host promises to call idle).
inline bool hasFeature(const LV2_Feature* const* features, const char* uri)
{
    return featureNamed(features, uri) != nullptr;
}

// Copies size bytes at from into to through the kernel (process_vm_readv of
// this process), so that memory that cannot be read is a false, not a
// crash. Where the kernel refuses the call itself (no such call, or a
// sandbox that forbids it), copies directly.
inline bool readOwnMemory(void* to, const void* from, std::size_t size)
{
    iovec local{to, size};
    iovec remote{const_cast<void*>(from), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied == ssize_t(size))
        return true;
    if (copied < 0 && (errno == ENOSYS || errno == EPERM)) {
        std::memcpy(to, from, size);
        return true;
    }
    return false;
}

// As findFeature, for a host whose array may hold an entry that points to
// no feature: lv2file 0.95 hands a plug-in that declares work:interface a
// pointer to an LV2_Feature it never set. Each entry, and as much of its
// URI as uri is long, is copied before it is compared (readOwnMemory), and
// an entry that cannot be read is passed over. Instantiation thread only:
// it makes system calls.
inline void* findFeatureWithCare(const LV2_Feature* const* features, const char* uri)
{
    if (features == nullptr)
        return nullptr;
    constexpr std::size_t kLongestUri = 255;
    const std::size_t length = std::strlen(uri) + 1;  // the terminating NUL too
    if (length > kLongestUri + 1)
        return nullptr;
    for (const LV2_Feature* const* feature = features; *feature != nullptr; ++feature) {
        LV2_Feature entry;
        char name[kLongestUri + 1];
        if (readOwnMemory(&entry, *feature, sizeof entry) && entry.URI != nullptr &&
            readOwnMemory(name, entry.URI, length) && std::memcmp(name, uri, length) == 0)
            return entry.data;
    }
    return nullptr;
}

}  // namespace lv2
