// PluginLibrary on Windows: LoadLibrary of the full path, GetProcAddress.
#include <windows.h>

#include "PluginLoader.hpp"

namespace vst2test {

PluginLibrary::PluginLibrary(const std::string& path)
{
    // The full path only; LOAD_WITH_ALTERED_SEARCH_PATH resolves the
    // library's own imports from its directory, as a host does.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = "LoadLibrary of " + path + " failed with error " + std::to_string(GetLastError());
        return;
    }
    handle = module;
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (FARPROC symbol = GetProcAddress(module, name)) {
            entry = reinterpret_cast<vst2::VstPluginMainProc>(reinterpret_cast<void*>(symbol));
            entryName = name;
            return;
        }
    }
    error = "Plug-in " + path + " exports neither VSTPluginMain nor main";
}

PluginLibrary::~PluginLibrary()
{
    if (handle != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace vst2test
