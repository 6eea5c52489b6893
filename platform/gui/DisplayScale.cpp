// The display scale's rules, the same on every platform; reading the
// desktop's settings is the window system's (internal/DisplayScale*.cpp).
#include "gui/DisplayScale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

}  // namespace gui
