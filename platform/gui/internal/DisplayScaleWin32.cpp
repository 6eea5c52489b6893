// The desktop's display scale on Windows: the screen's resolution as this
// process sees it. A process that has not declared itself DPI-aware sees
// 96 dpi whatever the screen, and the system enlarges its windows itself:
// the editor is then drawn at scale 1 like the rest of its host.
#include <windows.h>

#include "gui/DisplayScale.hpp"

namespace gui {

int32_t queryDisplayScale()
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 1;
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return displayScaleFromDpi(dotsPerInch);
}

}  // namespace gui
