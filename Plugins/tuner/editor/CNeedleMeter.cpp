#include "tuner/editor/CNeedleMeter.hpp"

#include <cmath>
#include <new>

#include "gui/CBitmap.hpp"
#include "gui/COffscreenContext.hpp"

namespace tuner {
namespace {

// Two pixels per hundredth of a semitone.
constexpr double kPixelsPerCent = 2.0;
// Deviations of smaller magnitude count as in tune.
constexpr float kInTuneBandCents = 5.0f;
constexpr float kFoldPointCents = 50.0f;
constexpr int32_t kNeedleWidthPixels = 3;
// The needle hangs below the scale's tick band.
constexpr int32_t kNeedleTopOffset = 17;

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
      style(gui::k3DOut | gui::kHorizontal)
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
    const int32_t left = size.left;
    const int32_t top = size.top;
    const int32_t right = size.right;
    const int32_t bottom = size.bottom;

    if (background != nullptr) {
        if (getTransparency())
            background->drawTransparent(context, size, backOffset);
        else
            background->draw(context, size, backOffset);
    } else if (!getTransparency()) {
        context->setFillColor(backColor);
        context->fillRect(size);
        if ((style & (gui::k3DIn | gui::k3DOut)) == 0) {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }

    if ((style & (gui::k3DIn | gui::k3DOut)) == 0)
        return;
    // Lines end before their end point: the left edge runs from the bottom
    // row to just below the top, the top row one pixel past the right edge.
    const int32_t savedWidth = context->getLineWidth();
    const gui::CLineStyle savedStyle = context->getLineStyle();
    const gui::CColor savedColor = context->getFrameColor();
    context->setLineWidth(1);
    context->setLineStyle(gui::kLineSolid);
    const bool inset = (style & gui::k3DIn) != 0;
    context->setFrameColor(inset ? backColor : frameColor);
    context->moveTo(gui::CPoint(left, bottom));
    context->lineTo(gui::CPoint(left, top));
    context->lineTo(gui::CPoint(right + 1, top));
    context->setFrameColor(inset ? frameColor : backColor);
    context->moveTo(gui::CPoint(right, top + 1));
    context->lineTo(gui::CPoint(right, bottom));
    context->lineTo(gui::CPoint(left, bottom));
    context->setFrameColor(savedColor);
    context->setLineStyle(savedStyle);
    context->setLineWidth(savedWidth);
}

void CNeedleMeter::drawNeedle(gui::CDrawContext* context, float deviationCents)
{
    if (context == nullptr)
        return;
    if (std::isnan(deviationCents)) {
        eraseNeedle(context);
        return;
    }
    float folded = deviationCents;
    if (folded > kFoldPointCents)
        folded = folded - 100.0f;
    if (folded < -kFoldPointCents)
        folded = -kFoldPointCents;
    else if (folded > kFoldPointCents)
        folded = kFoldPointCents;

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

    const int32_t savedWidth = context->getLineWidth();
    const gui::CColor savedColor = context->getFrameColor();
    const gui::CLineStyle savedStyle = context->getLineStyle();
    context->setFrameColor(std::fabs(folded) < kInTuneBandCents ? kInTuneColor : kOutOfTuneColor);
    context->setLineStyle(gui::kLineSolid);
    context->setLineWidth(kNeedleWidthPixels);

    savedStrip = new (std::nothrow) gui::COffscreenContext(
        getFrame(), kNeedleWidthPixels, meterRect.height() - 16, gui::kBlackCColor);
    if (savedStrip != nullptr && !savedStrip->isValid()) {
        delete savedStrip;
        savedStrip = nullptr;
    }
    // Without a saved strip the needle could never be taken away again, so
    // it is not painted at all.
    if (savedStrip != nullptr) {
        savedStrip->copyFrom(context, stripRect, gui::CPoint(0, 0));
        context->moveTo(gui::CPoint(x, top + 1));
        context->lineTo(gui::CPoint(x, bottom - 1));
    }

    context->setLineWidth(savedWidth);
    context->setFrameColor(savedColor);
    context->setLineStyle(savedStyle);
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
