#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/DisplayScale.hpp"

namespace gui {
namespace {

constexpr double kDotsPerInchAtScale1 = 96.0;

int32_t limited(long scale)
{
    return int32_t(std::clamp<long>(scale, 1, kMaximumDisplayScale));
}

}  // namespace

int32_t displayScaleFromGdkScale(const char* value)
{
    if (value == nullptr || *value == '\0')
        return 0;
    // GTK reads the variable with atol and takes 0 as 1; reading it the same
    // way keeps the editor at the scale of a GTK host's own widgets.
    const long scale = std::atol(value);
    return limited(scale == 0 ? 1 : scale);
}

int32_t displayScaleFromDpi(double dotsPerInch)
{
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0.0)
        return 1;
    const double multiple = std::round(dotsPerInch / kDotsPerInchAtScale1);
    return limited(multiple > kMaximumDisplayScale ? kMaximumDisplayScale : long(multiple));
}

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

}  // namespace gui
