/*
 * Reduces a running phase to a pixel offset within one period and paints the bars from it.
 * setPhasePixels and setRunning store state and mark the band dirty on a change; draw then paints
 * field, bars and frame in that order.
 */
#include "tuner/editor/CStrobeBand.hpp"

#include <cmath>

#include "gui/CDrawContext.hpp"
#include "tuner/editor/Frame3D.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

constexpr int32_t kBarPixels = CStrobeBand::kPeriodPixels / 2;

}  // namespace

CStrobeBand::CStrobeBand(const gui::CRect& size) : CHideableView(size) {}

gui::CRect CStrobeBand::getFieldRect() const
{
    return gui::CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
}

void CStrobeBand::setPhasePixels(double phasePixels)
{
    const long rounded = std::lround(phasePixels);
    // The remainder takes the sign of the phase, so a negative one is lifted by a period: -5
    // becomes 19, and 25 becomes 1. A move by whole periods leaves the picture as it was.
    int32_t offset = int32_t(rounded % kPeriodPixels);
    if (offset < 0)
        offset += kPeriodPixels;
    if (offset == offsetPixels)
        return;
    offsetPixels = offset;
    setDirty(true);
}

void CStrobeBand::setRunning(bool isRunning)
{
    if (running == isRunning)
        return;
    running = isRunning;
    setDirty(true);
}

void CStrobeBand::draw(gui::CDrawContext* context)
{
    if (!beginDraw(context))
        return;
    const gui::CRect field = getFieldRect();
    context->setFillColor(palette::kScaleYellow);
    context->fillRect(field);
    if (running)
        drawBars(*context, field);
    drawFrame3D(*context, gui::CRect(size.left, size.top, size.right - 1, size.bottom - 1),
                palette::kNeedleMeterFrame, palette::kNeedleMeterBack);
}

// The bar that starts offsetPixels right of the field's left edge, and
// every period from there on; the one before it enters from the left.
void CStrobeBand::drawBars(gui::CDrawContext& context, const gui::CRect& field)
{
    context.setFillColor(palette::kScaleInk);
    // Starting a period early fills the left edge: at offset 18 the first bar spans -6 to 6 from
    // the field's edge, and the intersection cuts it to 0 to 6.
    for (int32_t left = field.left + offsetPixels - kPeriodPixels; left < field.right;
         left += kPeriodPixels) {
        const gui::CRect bar(left, field.top, left + kBarPixels, field.bottom);
        context.fillRect(bar.intersection(field));
    }
}

}  // namespace tuner
