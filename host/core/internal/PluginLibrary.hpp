// The system's side of loading a plug-in library, for CPluginWnd: on Linux
// dlopen (PluginLibraryDl.cpp), on Windows LoadLibraryA
// (PluginLibraryWin32.cpp). A library is taken only from the full path
// given, never looked up on a search path.
#pragma once

#include "vst2/AEffect.hpp"

namespace host::internal {

// Whether path names a file by its full path (Linux: it contains a '/';
// Windows: a backslash or '/'), as opposed to a bare name that the system
// would look up.
bool IsFullPath(const char* path);

// Loads the library; null when it cannot be loaded.
void* OpenPluginLibrary(const char* path);

// The entry point of that name that the library itself exports (not one of
// a library it depends on); null when it has none.
vst2::VstPluginMainProc FindOwnEntry(void* library, const char* name);

// Releases the library.
void ClosePluginLibrary(void* library);

}  // namespace host::internal
