// tunerhost on Windows: a guitar tuner at the desktop. It loads the Tuner
// plug-in (tuner.dll, and tuner-precise.dll from its menu) from its own
// directory, records from a wave-in device and shows the plug-in's editor
// in its dialog. No command line.
#include <windows.h>

#include "host/win32/TunerHostAppWin32.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    host::CTunerHostApp app(instance);
    return app.InitInstance();
}
