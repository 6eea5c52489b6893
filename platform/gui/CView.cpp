/*
 * Supplies the default view: it paints an optional shared bitmap, holds one reference to it, and
 * declines mouse events until a subclass overrides the handlers.
 */
#include "gui/CView.hpp"

#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"

namespace gui {

CView::CView(const CRect& size) : size(size) {}

CView::~CView()
{
    if (background != nullptr)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    setDirty(false);
    if (background == nullptr)
        return;
    if (transparent)
        background->drawTransparent(context, size, backOffset);
    else
        background->draw(context, size, backOffset);
}

void CView::setViewSize(const CRect& rect)
{
    size = rect;
    setDirty(true);
}

void CView::setBackground(CBitmap* bitmap)
{
    // The new bitmap is remembered before the old one is forgotten: setting the same bitmap again
    // could otherwise drop its last reference and delete it.
    if (bitmap != nullptr)
        bitmap->remember();
    if (background != nullptr)
        background->forget();
    background = bitmap;
    setDirty(true);
}

bool CView::onMouseDown(const CPoint&, int32_t)
{
    return false;
}

bool CView::onMouseUp(const CPoint&, int32_t)
{
    return false;
}

bool CView::onWheel(const CPoint&, int32_t, int32_t)
{
    return false;
}

}  // namespace gui
