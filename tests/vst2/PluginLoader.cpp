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
        if (void* symbol = dlsym(handle, name)) {
            entry = reinterpret_cast<vst2::VstPluginMainProc>(symbol);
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

vst2::AEffect* PluginLibrary::create(vst2::audioMasterCallback audioMaster) const
{
    return entry != nullptr ? entry(audioMaster) : nullptr;
}

intptr_t dispatch(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

TestHost& testHost()
{
    static TestHost host;
    return host;
}

intptr_t testHostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    TestHost& host = testHost();
    if (opcode >= 0 && opcode < TestHost::kOpcodeSlots)
        ++host.calls[opcode];
    else
        ++host.otherCalls;
    switch (opcode) {
    case vst2::audioMasterVersion:
        return host.versionAnswer;
    case vst2::audioMasterGetSampleRate:
        return static_cast<intptr_t>(host.sampleRateHz);
    case vst2::audioMasterGetBlockSize:
        return host.blockSizeFrames;
    default:
        return 0;
    }
}

}  // namespace vst2test
