/*
 * Implements plug-in loading with Win32 module handles, which callers hold as void* and which are
 * cast back here.
 */
#include <windows.h>

#include <cstring>

#include "host/core/internal/PluginLibrary.hpp"

namespace host::internal {

bool IsFullPath(const char* path)
{
    return path != nullptr && std::strpbrk(path, "\\/") != nullptr;
}

void* OpenPluginLibrary(const char* path)
{
    return LoadLibraryA(path);
}

// GetProcAddress looks only at the module's own export table.
vst2::VstPluginMainProc FindOwnEntry(void* library, const char* name)
{
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
    // A name that is not exported gives null, which both casts keep.
    return reinterpret_cast<vst2::VstPluginMainProc>(reinterpret_cast<void*>(symbol));
}

void ClosePluginLibrary(void* library)
{
    // Drops one load's reference; the module is unmapped when the last one goes.
    FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace host::internal
