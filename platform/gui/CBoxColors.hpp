// The colours of the boxes the user clicks: the popup list, the choice
// control and the step control, and how they paint a box and its text. The
// defaults are light text on black in a grey frame, as the kit's text
// lines are.
#pragma once

#include "gui/CColor.hpp"
#include "gui/CDrawContext.hpp"

namespace gui {

struct CBoxColors {
    CColor text{230, 230, 230, 255};  // text and symbols
    CColor back = kBlackCColor;
    CColor frame{150, 150, 150, 255};
    CColor highlight{60, 90, 150, 255};  // the popup list's current entry
};

inline constexpr CBoxColors kDefaultBoxColors{};

// The box's background with a one-pixel frame along its outer pixels.
inline void drawBox(CDrawContext* context, const CRect& box, const CBoxColors& colors)
{
    context->setFillColor(colors.back);
    context->fillRect(box);
    context->setFrameColor(colors.frame);
    context->drawRect(box);
}

// One line of text, left aligned in area and clipped to it, in the
// context's font.
inline void drawBoxText(CDrawContext* context, const char* text, const CRect& area,
                        const CBoxColors& colors)
{
    context->setFontColor(colors.text);
    const CRect clip = context->getClipRect();
    context->setClipRect(area.intersection(clip));
    context->drawString(text, area, kLeftText);
    context->setClipRect(clip);
}

}  // namespace gui
