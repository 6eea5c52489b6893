#include "tuner/editor/Frame3D.hpp"

#include "gui/CDrawContext.hpp"
#include "gui/SavedPen.hpp"

namespace tuner {

// Lines end before their end point, so each edge stops one pixel short of
// the point it is drawn to.
void drawFrame3D(gui::CDrawContext& context, const gui::CRect& size, const gui::CColor& topLeft,
                 const gui::CColor& bottomRight)
{
    const gui::SavedPen pen(context);
    context.setLineWidth(1);
    context.setLineStyle(gui::kLineSolid);
    context.setFrameColor(topLeft);
    context.moveTo(gui::CPoint(size.left, size.bottom));
    context.lineTo(gui::CPoint(size.left, size.top));
    context.lineTo(gui::CPoint(size.right + 1, size.top));
    context.setFrameColor(bottomRight);
    context.moveTo(gui::CPoint(size.right, size.top + 1));
    context.lineTo(gui::CPoint(size.right, size.bottom));
    context.lineTo(gui::CPoint(size.left, size.bottom));
}

}  // namespace tuner
