// The colours of the boxes the user clicks: the popup list, the choice
// control and the step control. The defaults are light text on black in a
// grey frame, as the kit's text lines are.
#pragma once

#include "gui/CColor.hpp"

namespace gui {

struct CBoxColors {
    CColor text{230, 230, 230, 255};  // text and symbols
    CColor back = kBlackCColor;
    CColor frame{150, 150, 150, 255};
    CColor highlight{60, 90, 150, 255};  // the popup list's current entry
};

inline constexpr CBoxColors kDefaultBoxColors{};

}  // namespace gui
