// The module's entry on Windows: the system calls it when tuner.dll is
// loaded and unloaded, and with every thread the host starts and ends. It
// records the module's instance handle, through which the editor's kit
// loads the bitmaps and registers its window class, and agrees to every
// notification. Like EntryPoints.cpp, a source of the module itself.
#include <windows.h>

#include "gui/ModuleResources.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reason;
    (void)reserved;
    gui::setModuleInstance(instance);
    return TRUE;
}
