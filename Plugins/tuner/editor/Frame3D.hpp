// The one-pixel 3-D frame of the tuner's meters: a light and a dark edge
// along the outline of a rectangle, raised (dark top and left, as the
// needle meter has it) or inset.
#pragma once

#include "gui/CColor.hpp"
#include "gui/CRect.hpp"

namespace gui {
class CDrawContext;
}

namespace tuner {

// Paints the top and left edges in topLeft, the bottom and right edges in
// bottomRight, on the rectangle's outline rows and columns: the left edge
// from the bottom row up to just below the top, the top row one pixel past
// the right edge, the right and bottom edges to the bottom-left corner.
// The context's pen is left as it was.
void drawFrame3D(gui::CDrawContext& context, const gui::CRect& size, const gui::CColor& topLeft,
                 const gui::CColor& bottomRight);

}  // namespace tuner
