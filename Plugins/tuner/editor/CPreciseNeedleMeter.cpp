/*
 * Turns a deviation in cents into a needle column and paints a two-slope scale with the needle
 * over it. showDeviation stores the column and colour and marks the view dirty if either changed;
 * the next draw paints from that stored state, not from the cents. Ticks, labels and needle all
 * get their columns from columnOf, so they stay aligned whatever the slopes are.
 */
#include "tuner/editor/CPreciseNeedleMeter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/CDrawContext.hpp"
#include "tuner/editor/Frame3D.hpp"
#include "tuner/editor/ShownDeviation.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

constexpr float kFineBandCents = 5.0f;
constexpr double kFinePixelsPerCent = 10.0;
constexpr double kCoarsePixelsPerCent = 3.0;
constexpr int32_t kNeedleWidthPixels = 3;

// Rows below the meter's top: the labels, the ticks (minor ones shorter),
// the grey base line under them, and the needle below that.
constexpr int32_t kLabelTop = 2;
constexpr int32_t kLabelBottom = 13;
constexpr int32_t kMajorTickTop = 13;
constexpr int32_t kMinorTickTop = 16;
constexpr int32_t kBaseLineTop = 20;
constexpr int32_t kBaseLineBottom = 22;
constexpr int32_t kNeedleTop = 23;

constexpr float kMinorTicksCents[] = {1, 2, 3, 4, 15, 25, 35, 45};
constexpr float kMajorTicksCents[] = {5, 10, 20, 30, 40, 50};
constexpr int kLabelledCents[] = {-50, -20, -5, 0, 5, 20, 50};

// Pixels right of the centre for a deviation already pinned to the scale.
double offsetPixels(double cents)
{
    const double magnitude = std::fabs(cents);
    // The coarse part starts where the fine part ends, so the scale has no jump at 5 cents. 20
    // cents give 5 * 10 + 15 * 3 = 95 pixels, and the scale's end at 50 cents lies 185 pixels from
    // the centre.
    const double pixels = magnitude <= kFineBandCents
                              ? magnitude * kFinePixelsPerCent
                              : kFineBandCents * kFinePixelsPerCent +
                                    (magnitude - kFineBandCents) * kCoarsePixelsPerCent;
    return cents < 0.0 ? -pixels : pixels;
}

}  // namespace

CPreciseNeedleMeter::CPreciseNeedleMeter(const gui::CRect& size) : CHideableView(size) {}

int32_t CPreciseNeedleMeter::columnOf(float deviationCents) const
{
    const double pinned =
        std::clamp(double(deviationCents), -double(kScaleEndCents), double(kScaleEndCents));
    // Rounding comes before scaling, so the needle stands where the rounded value belongs: 7.26
    // cents become 7.3, then 56.9 pixels, then column 57 right of the centre.
    const double tenths = std::round(pinned * 10.0) / 10.0;
    return getCentreX() + int32_t(std::lround(offsetPixels(tenths)));
}

void CPreciseNeedleMeter::showDeviation(float deviationCents)
{
    const bool show = !std::isnan(deviationCents);
    // NaN must not reach columnOf, where it would be rounded to an integer; a needle being hidden
    // keeps its old column.
    const int32_t x = show ? columnOf(deviationCents) : needleX;
    const bool inTune = show && isShownInTune(deviationCents);
    // While the needle stays hidden, its column and colour don't matter. While it stays shown, the
    // colour is compared as well as the column, as it is worked out separately from the deviation.
    if (show == needleShown && (!show || (x == needleX && inTune == needleInTune)))
        return;
    needleShown = show;
    needleX = x;
    needleInTune = inTune;
    setDirty(true);
}

void CPreciseNeedleMeter::draw(gui::CDrawContext* context)
{
    if (!beginDraw(context))
        return;
    drawScale(*context);
    if (needleShown)
        drawNeedle(*context);
    // The frame goes on last, over the edges of the scale that drawScale fills out to the view's
    // bounds.
    drawFrame3D(*context, gui::CRect(size.left, size.top, size.right - 1, size.bottom - 1),
                palette::kNeedleMeterFrame, palette::kNeedleMeterBack);
}

void CPreciseNeedleMeter::drawScale(gui::CDrawContext& context)
{
    context.setFillColor(palette::kScaleYellow);
    context.fillRect(size);
    context.setFillColor(palette::kEditorGrey);
    context.fillRect(
        gui::CRect(size.left, size.top + kBaseLineTop, size.right, size.top + kBaseLineBottom));
    const int32_t centre = getCentreX();
    context.fillRect(gui::CRect(centre, size.top, centre + 1, size.bottom));

    context.setFillColor(palette::kScaleInk);
    for (float cents : kMinorTicksCents)
        drawTicks(context, cents, kMinorTickTop);
    for (float cents : kMajorTicksCents)
        drawTicks(context, cents, kMajorTickTop);

    context.setFont(gui::kNormalFontSmaller, 0, gui::kBoldFace);
    context.setFontColor(palette::kScaleInk);
    for (int cents : kLabelledCents) {
        char label[8];
        // Zero has a format of its own because %+d would print it as "+0".
        std::snprintf(label, sizeof label, cents == 0 ? "%d" : "%+d", cents);
        const int32_t x = columnOf(float(cents));
        // The box reaches 15 pixels to either side of the tick's column, 31 in all, so the centred
        // text sits over the tick.
        context.drawString(
            label, gui::CRect(x - 15, size.top + kLabelTop, x + 16, size.top + kLabelBottom),
            gui::kCenterText);
    }
}

// The ticks at +cents and -cents, from top down to the base line, in the
// context's fill colour.
void CPreciseNeedleMeter::drawTicks(gui::CDrawContext& context, float cents, int32_t top)
{
    for (float signedCents : {cents, -cents}) {
        const int32_t x = columnOf(signedCents);
        context.fillRect(gui::CRect(x, size.top + top, x + 1, size.top + kBaseLineTop));
    }
}

void CPreciseNeedleMeter::drawNeedle(gui::CDrawContext& context)
{
    const int32_t half = kNeedleWidthPixels / 2;
    context.setFillColor(needleInTune ? palette::kNeedleInTune : palette::kNeedleOutOfTune);
    // With a width of 3, half is 1, and the needle covers columns needleX - 1 to needleX + 1.
    context.fillRect(gui::CRect(needleX - half, size.top + kNeedleTop,
                                needleX - half + kNeedleWidthPixels, size.bottom - 1));
}

}  // namespace tuner
