// The precise editor's rows of boxes side by side (the strings of the
// string row, the strum view's columns): how a row's width is shared, and
// how a box with a name is painted, as the editor's text boxes are.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "gui/CRect.hpp"

namespace gui {
class CDrawContext;
}

namespace tuner {

// Box index of count in row: the boxes share the row's width equally,
// gapPixels apart, the last one taking what the division leaves. Empty out
// of range.
gui::CRect boxInRow(const gui::CRect& row, int32_t count, int32_t index, int32_t gapPixels);

// White text centred on black in a blue frame; lit, black text on green.
// The text is in the context's font, clipped inside the frame.
void drawNameBox(gui::CDrawContext& context, const gui::CRect& box, const char* text, bool lit);

}  // namespace tuner
