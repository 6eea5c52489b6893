// PluginLibrary on Linux: dlopen of the full path, dlsym.
#include "PluginLoader.hpp"

#include <cairo.h>
#include <dlfcn.h>

namespace vst2test {

namespace {

// Desktop hosts have cairo (and with it pixman) loaded already; plug-ins
// that draw with it (ours, LSP's) rely on that. Without it every dlclose
// unloads them too, and the process-wide caches they never free show up as
// leaks under LeakSanitizer. This reference keeps them resident, as in a
// real host.
[[maybe_unused]] const int residentCairoVersion = cairo_version();

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        error = message != nullptr ? message : "dlopen failed";
        return;
    }
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (vst2::VstPluginMainProc found = lookUp(name)) {
            entry = found;
            entryName = name;
            return;
        }
    }
    error = "Plug-in " + path + " exports neither VSTPluginMain nor main";
}

PluginLibrary::~PluginLibrary()
{
    if (handle != nullptr)
        dlclose(handle);
}

vst2::VstPluginMainProc PluginLibrary::lookUp(const char* name) const
{
    if (handle == nullptr)
        return nullptr;
    return reinterpret_cast<vst2::VstPluginMainProc>(dlsym(handle, name));
}

}  // namespace vst2test
