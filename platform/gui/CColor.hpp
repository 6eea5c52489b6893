// A colour of the window kit: red, green, blue and alpha bytes, alpha 255
// being opaque.
#pragma once

#include <cstdint>

namespace gui {

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    constexpr bool operator==(const CColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    constexpr bool operator!=(const CColor& other) const { return !(*this == other); }
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
// Pixels of this colour are left out by CBitmap::drawTransparent.
inline constexpr CColor kTransparentCColor{255, 0, 255, 255};

}  // namespace gui
