/*
 * Turns a control's value into a count of lit LEDs and splits the rectangle between two bitmaps at
 * that point. A falling level keeps the meter dirty, so successive repaints lower it step by step.
 */
#include "gui/CVuMeter.hpp"

#include <algorithm>
#include <cmath>

#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"

namespace gui {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
                   int32_t style)
    : CControl(size),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      nbLed(std::max(nbLed, 1)),
      style(style)
{
    if (onBitmap != nullptr)
        onBitmap->remember();
    if (offBitmap != nullptr)
        offBitmap->remember();
}

CVuMeter::~CVuMeter()
{
    if (onBitmap != nullptr)
        onBitmap->forget();
    if (offBitmap != nullptr)
        offBitmap->forget();
}

void CVuMeter::draw(CDrawContext* context)
{
    setDirty(false);
    float target = std::clamp((value - vmin) / (vmax - vmin), 0.0f, 1.0f);
    // Equal limits can give 0 / 0, and clamp lets that NaN through.
    if (std::isnan(target))
        target = 0.0f;
    // From 0.8 towards 0.3 with step 0.1 this shows 0.7, or 7 of 10 LEDs, and asks for another
    // repaint.
    shownValue = std::max(target, shownValue - decreaseStep);
    litLeds = int32_t(std::lround(shownValue * float(nbLed)));
    // Still falling: another repaint will take it further down.
    if (shownValue > target)
        setDirty(true);

    const CRect& r = size;
    if ((style & kHorizontal) != 0) {
        // Multiplied before dividing to keep precision: 7 of 10 LEDs over 55 pixels give 385 / 10
        // = 38.
        const int32_t litWidth = litLeds * r.width() / nbLed;
        const CRect lit(r.left, r.top, r.left + litWidth, r.bottom);
        const CRect unlit(r.left + litWidth, r.top, r.right, r.bottom);
        if (onBitmap != nullptr)
            onBitmap->draw(context, lit, CPoint(0, 0));
        if (offBitmap != nullptr)
            offBitmap->draw(context, unlit, CPoint(litWidth, 0));
    } else {
        const int32_t litHeight = litLeds * r.height() / nbLed;
        // The unlit part takes the remainder, so rounding leaves no gap.
        const int32_t unlitHeight = r.height() - litHeight;
        const CRect unlit(r.left, r.top, r.right, r.top + unlitHeight);
        const CRect lit(r.left, r.top + unlitHeight, r.right, r.bottom);
        if (offBitmap != nullptr)
            offBitmap->draw(context, unlit, CPoint(0, 0));
        if (onBitmap != nullptr)
            onBitmap->draw(context, lit, CPoint(0, unlitHeight));
    }
}

}  // namespace gui
