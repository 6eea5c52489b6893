/*
 * Lays out equal boxes in a row and paints one named box for the string row and the strum columns.
 */
#include "tuner/editor/BoxRow.hpp"

#include "gui/CDrawContext.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {

gui::CRect boxInRow(const gui::CRect& row, int32_t count, int32_t index, int32_t gapPixels)
{
    if (index < 0 || index >= count)
        return gui::CRect();
    // count is at least 1 here. The width counts one extra gap, since the last box has none after
    // it: 200 pixels, 6 boxes and gap 3 give pitch 33, boxes 30 wide and a last one of 35.
    const int32_t pitch = (row.width() + gapPixels) / count;
    const int32_t left = row.left + index * pitch;
    const int32_t right = index == count - 1 ? row.right : left + pitch - gapPixels;
    return gui::CRect(left, row.top, right, row.bottom);
}

void drawNameBox(gui::CDrawContext& context, const gui::CRect& box, const char* text, bool lit)
{
    context.setFillColor(lit ? palette::kLedGreen : palette::kTextBackColor);
    context.fillRect(box);
    context.setFrameColor(lit ? palette::kLedGreen : palette::kTextFrameColor);
    context.drawRect(box);
    context.setFontColor(lit ? palette::kScaleInk : palette::kTextColor);
    const gui::CRect clip = context.getClipRect();
    // Intersecting keeps the text inside the caller's clip too, which is put back afterwards.
    context.setClipRect(
        gui::CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1).intersection(clip));
    context.drawString(text, box, gui::kCenterText);
    context.setClipRect(clip);
}

}  // namespace tuner
