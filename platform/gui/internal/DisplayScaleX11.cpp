// The desktop's display scale on X11: GDK_SCALE, else Xft.dpi.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

#include "gui/DisplayScale.hpp"

namespace gui {

int32_t displayScaleFromResources(const char* resourceDatabase)
{
    if (resourceDatabase == nullptr)
        return 1;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resourceDatabase);
    if (database == nullptr)
        return 1;
    int32_t scale = 1;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double dotsPerInch = std::strtod(value.addr, &end);
        if (end != value.addr)
            scale = displayScaleFromDpi(dotsPerInch);
    }
    XrmDestroyDatabase(database);
    return scale;
}

int32_t queryDisplayScale()
{
    const int32_t fromEnvironment = displayScaleFromGdkScale(std::getenv("GDK_SCALE"));
    if (fromEnvironment != 0)
        return fromEnvironment;
    // Opening a connection reads the root window's resources with it; no
    // request that could fail is made, so no X error can arise here.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const int32_t scale = displayScaleFromResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale;
}

// One desktop setting for every window: the window does not decide.
int32_t queryDisplayScaleForWindow(void* parentWindow)
{
    (void)parentWindow;
    return queryDisplayScale();
}

}  // namespace gui
