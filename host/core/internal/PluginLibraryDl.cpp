#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "host/core/internal/PluginLibrary.hpp"

namespace host::internal {

bool IsFullPath(const char* path)
{
    return path != nullptr && std::strchr(path, '/') != nullptr;
}

void* OpenPluginLibrary(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

// dlsym on a handle also searches the libraries it depends on, and one of
// those must not be taken for the plug-in's own entry. The symbol's owner is
// told by its link map: comparing addresses instead (where the object is
// mapped against its load bias) holds only for libraries linked to start at
// address 0.
vst2::VstPluginMainProc FindOwnEntry(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        return nullptr;
    }
    link_map* libraryMap = nullptr;
    link_map* symbolMap = nullptr;
    Dl_info info{};
    if (dlinfo(library, RTLD_DI_LINKMAP, &libraryMap) != 0 || libraryMap == nullptr ||
        dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0 ||
        symbolMap != libraryMap) {
        return nullptr;
    }
    return reinterpret_cast<vst2::VstPluginMainProc>(symbol);
}

void ClosePluginLibrary(void* library)
{
    dlclose(library);
}

}  // namespace host::internal
