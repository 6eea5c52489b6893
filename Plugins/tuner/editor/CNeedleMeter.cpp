#include "tuner/editor/CNeedleMeter.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "gui/CBitmap.hpp"
#include "gui/COffscreenContext.hpp"
#include "gui/SavedPen.hpp"
#include "tuner/editor/Frame3D.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

// Two pixels per cent.
constexpr double kPixelsPerCent = 2.0;
// Deviations of smaller magnitude count as in tune.
constexpr float kInTuneBandCents = 5.0f;
constexpr float kFoldPointCents = 50.0f;
constexpr int32_t kNeedleWidthPixels = 3;
// The needle hangs below the scale's tick band.
constexpr int32_t kNeedleTopOffset = 17;

// The deviation from the nearest note, -50 .. 50: values above 50 count
// down from the next note, and anything beyond the scale's ends is pinned
// to them. Not for NaN.
float foldDeviation(float deviationCents)
{
    const float folded =
        deviationCents > kFoldPointCents ? deviationCents - 100.0f : deviationCents;
    return std::clamp(folded, -kFoldPointCents, kFoldPointCents);
}

// The needle's centre column for a folded deviation (-50 .. 50). 0 lands
// on the centre, +1 two pixels right of it, -1 two pixels left; fractions
// land unevenly (+0.3 on the centre, +0.5 one pixel right).
int32_t needleColumn(const gui::CRect& meterRect, float foldedCents)
{
    const int32_t centre = meterRect.left + (meterRect.right - meterRect.left) / 2;
    const double offset = std::trunc((double(foldedCents) + 0.5) * -kPixelsPerCent);
    return centre - int32_t(offset) - 1;
}

}  // namespace

CNeedleMeter::CNeedleMeter(const gui::CRect& size, gui::CControlListener* listener, int32_t tag,
                           gui::CBitmap* background)
    : gui::CControl(size, listener, tag, background),
      meterRect(size),
      style(gui::k3DOut | gui::kHorizontal),
      backColor(palette::kNeedleMeterBack),
      frameColor(palette::kNeedleMeterFrame)
{
    setTransparency(false);
}

CNeedleMeter::~CNeedleMeter()
{
    delete savedStrip;
}

void CNeedleMeter::draw(gui::CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    drawBackground(*context);
    if ((style & (gui::k3DIn | gui::k3DOut)) != 0)
        drawFrame3D(*context);
}

void CNeedleMeter::drawBackground(gui::CDrawContext& context)
{
    if (background != nullptr) {
        if (getTransparency())
            background->drawTransparent(&context, size, backOffset);
        else
            background->draw(&context, size, backOffset);
        return;
    }
    if (getTransparency())
        return;
    context.setFillColor(backColor);
    context.fillRect(size);
    if ((style & (gui::k3DIn | gui::k3DOut)) == 0) {
        const gui::SavedPen pen(context);
        context.setFrameColor(frameColor);
        context.drawRect(size);
    }
}

void CNeedleMeter::drawFrame3D(gui::CDrawContext& context)
{
    const bool inset = (style & gui::k3DIn) != 0;
    tuner::drawFrame3D(context, size, inset ? backColor : frameColor,
                       inset ? frameColor : backColor);
}

void CNeedleMeter::drawNeedle(gui::CDrawContext* context, float deviationCents)
{
    if (context == nullptr)
        return;
    if (std::isnan(deviationCents)) {
        eraseNeedle(context);
        return;
    }
    const float folded = foldDeviation(deviationCents);
    const int32_t x = needleColumn(meterRect, folded);
    const int32_t top = meterRect.top + kNeedleTopOffset;
    const int32_t bottom = meterRect.bottom;
    if (savedStrip != nullptr && x == needleX && top == needleTop && bottom == needleBottom)
        return;

    eraseNeedle(context);
    needleX = x;
    needleTop = top;
    needleBottom = bottom;
    stripRect = gui::CRect(x - 1, top, x + 2, bottom + 1);
    // Without a saved strip the needle could never be taken away again, so
    // it is not painted at all.
    if (saveStrip(*context))
        paintNeedle(*context, std::fabs(folded) < kInTuneBandCents ? palette::kNeedleInTune
                                                                   : palette::kNeedleOutOfTune);
}

bool CNeedleMeter::saveStrip(gui::CDrawContext& context)
{
    savedStrip = new (std::nothrow) gui::COffscreenContext(getFrame(), kNeedleWidthPixels,
                                                           stripRect.height(), gui::kBlackCColor);
    if (savedStrip != nullptr && !savedStrip->isValid()) {
        delete savedStrip;
        savedStrip = nullptr;
    }
    if (savedStrip == nullptr)
        return false;
    savedStrip->copyFrom(&context, stripRect, gui::CPoint(0, 0));
    return true;
}

void CNeedleMeter::paintNeedle(gui::CDrawContext& context, const gui::CColor& color)
{
    const gui::SavedPen pen(context);
    context.setFrameColor(color);
    context.setLineStyle(gui::kLineSolid);
    context.setLineWidth(kNeedleWidthPixels);
    context.moveTo(gui::CPoint(needleX, needleTop + 1));
    context.lineTo(gui::CPoint(needleX, needleBottom - 1));
}

void CNeedleMeter::eraseNeedle(gui::CDrawContext* context)
{
    if (savedStrip == nullptr)
        return;
    savedStrip->copyTo(context, stripRect, gui::CPoint(0, 0));
    delete savedStrip;
    savedStrip = nullptr;
}

}  // namespace tuner
