// The display scale on Windows: the resolution the system gives the host's
// window, else the screen's as this process sees it. A host that has not
// declared itself DPI-aware sees 96 dpi whatever the screen, and the system
// enlarges its windows itself: the editor is then drawn at scale 1 like the
// rest of its host.
#include <windows.h>

#include "gui/DisplayScale.hpp"

namespace gui {
namespace {

using DpiForWindowFunction = UINT(WINAPI*)(HWND);

// GetDpiForWindow when user32 has it (Windows 10 from version 1607), else
// null. Looked up once: user32 stays loaded in every process with windows.
DpiForWindowFunction dpiForWindowFunction()
{
    static const DpiForWindowFunction function = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (user32 == nullptr)
            return DpiForWindowFunction(nullptr);
        return reinterpret_cast<DpiForWindowFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
    }();
    return function;
}

}  // namespace

int32_t queryDisplayScale()
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 1;
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return displayScaleFromDpi(dotsPerInch);
}

int32_t queryDisplayScaleForWindow(void* parentWindow)
{
    HWND window = static_cast<HWND>(parentWindow);
    const DpiForWindowFunction dpiForWindow = dpiForWindowFunction();
    if (window != nullptr && dpiForWindow != nullptr) {
        // 0 for a handle that is not a window.
        const UINT dotsPerInch = dpiForWindow(window);
        if (dotsPerInch != 0)
            return displayScaleFromDpi(dotsPerInch);
    }
    return queryDisplayScale();
}

}  // namespace gui
