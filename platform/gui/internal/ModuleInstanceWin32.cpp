// The module the kit serves on Windows: the plug-in DLL whose DllMain hands
// its instance handle over, or else the executable (a program that links
// the kit, e.g. a test).
#include <windows.h>

#include <atomic>

#include "gui/ModuleResources.hpp"

namespace gui {
namespace {

// Written by DllMain under the loader's lock, read on user-interface threads.
std::atomic<void*> moduleInstance{nullptr};

}  // namespace

void setModuleInstance(void* instance)
{
    moduleInstance.store(instance, std::memory_order_release);
}

void* getModuleInstance()
{
    void* instance = moduleInstance.load(std::memory_order_acquire);
    return instance != nullptr ? instance : static_cast<void*>(GetModuleHandleW(nullptr));
}

}  // namespace gui
