// PluginLibrary on Windows: LoadLibrary of the full path, GetProcAddress.
#include <windows.h>

#include "PluginLoader.hpp"

namespace vst2test {
namespace {

// A bare file name is the file beside the test program (where the build
// puts the plug-ins the tests load), never one on the library search path.
std::string fullPath(const std::string& path)
{
    if (path.find_first_of("/\\") != std::string::npos)
        return path;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string directory(program, length);
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + path;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path)
{
    const std::string file = fullPath(path);
    // LOAD_WITH_ALTERED_SEARCH_PATH resolves the library's own imports from
    // its directory, as a host does.
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = "LoadLibrary of " + file + " failed with error " + std::to_string(GetLastError());
        return;
    }
    handle = module;
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (vst2::VstPluginMainProc found = lookUp(name)) {
            entry = found;
            entryName = name;
            return;
        }
    }
    error = "Plug-in " + file + " exports neither VSTPluginMain nor main";
}

PluginLibrary::~PluginLibrary()
{
    if (handle != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle));
}

vst2::VstPluginMainProc PluginLibrary::lookUp(const char* name) const
{
    if (handle == nullptr)
        return nullptr;
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
    return reinterpret_cast<vst2::VstPluginMainProc>(reinterpret_cast<void*>(symbol));
}

}  // namespace vst2test
