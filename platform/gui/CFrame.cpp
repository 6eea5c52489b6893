/*
 * Paints a list of views into a back buffer held at device scale and shows parts of that buffer in
 * an optional window. Layout stays in frame pixels; rectangles are scaled when they pass to or
 * from the window. An idle call collects the exposed area first, paints everything or just the
 * dirty views, then shows the exposed part. Dirty flags tie this together: changes raise them, and
 * painting clears them.
 */
#include "gui/CFrame.hpp"

#include <algorithm>
#include <new>

#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/DisplayScale.hpp"
#include "gui/internal/SystemWindow.hpp"

namespace gui {
namespace {

std::unique_ptr<PixelImage> createBackBuffer(const CRect& size, int32_t scale)
{
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    return PixelImage::create(size.width() * scale, size.height() * scale, scale);
}

int32_t dividedRoundingDown(int32_t value, int32_t divisor)
{
    // Integer division truncates toward zero, so a negative value is negated and rounded up
    // instead: -3 by 2 gives -((3 + 1) / 2) = -2, not -1.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int32_t dividedRoundingUp(int32_t value, int32_t divisor)
{
    // Rounding the negated value down rounds the value up: 3 by 2 gives -(-2) = 2.
    return -dividedRoundingDown(-value, divisor);
}

CColor topLeftPixel(const CBitmap& bitmap)
{
    const CColor pixel = bitmap.getImage()->colorAt(0, 0);
    return CColor{pixel.red, pixel.green, pixel.blue, 255};
}

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor,
               const CColor& backgroundColor, int32_t scale)
    : CView(CRect(0, 0, size.width(), size.height())),
      scale(std::clamp<int32_t>(scale, 1, kMaximumDisplayScale)),
      wantsWindow(parentWindow != nullptr),
      editor(editor),
      backgroundColor(backgroundColor)
{
    // The members are meant here: the parameters of the same names hold the caller's rectangle and
    // the unclamped scale.
    backBuffer = createBackBuffer(this->size, this->scale);
    if (backBuffer != nullptr && wantsWindow)
        window = internal::createSystemWindow(parentWindow, toDevice(this->size), backgroundColor);
}

CFrame::~CFrame()
{
    for (auto view = views.rbegin(); view != views.rend(); ++view)
        delete *view;
    views.clear();
    // The window shows the buffer until it goes.
    window.reset();
    backBuffer.reset();
}

uintptr_t CFrame::getWindowHandle() const
{
    return window != nullptr ? window->nativeHandle() : 0;
}

bool CFrame::isValid() const
{
    return backBuffer != nullptr && (!wantsWindow || window != nullptr);
}

bool CFrame::addView(CView* view)
{
    if (view == nullptr || std::find(views.begin(), views.end(), view) != views.end())
        return false;
    try {
        // A failed push_back leaves the list as it was, and the view is still untouched, so the
        // caller can keep it.
        views.push_back(view);
    } catch (const std::bad_alloc&) {
        return false;
    }
    view->setParentFrame(this);
    view->setDirty(true);
    return true;
}

bool CFrame::removeView(CView* view, bool destroy)
{
    const auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end())
        return false;
    // Off the list before any delete, so no later repaint reaches a destroyed view.
    views.erase(found);
    // What the view covered shows the frame again at the next idle.
    setDirty(true);
    if (destroy)
        delete view;
    else
        view->setParentFrame(nullptr);
    return true;
}

CView* CFrame::getView(int32_t index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return views[size_t(index)];
}

void CFrame::paintBackground(CDrawContext* context, const CRect& area)
{
    if (background != nullptr && background->isLoaded()) {
        // The bitmap pixel at a frame position is the one at the same position.
        background->draw(context, area, CPoint(area.left + backOffset.x, area.top + backOffset.y));
        return;
    }
    context->setFillColor(backgroundColor);
    context->fillRect(area);
}

void CFrame::draw(CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    paintBackground(context, size);
    for (CView* view : views) {
        view->setDirty(false);
        view->draw(context);
    }
}

void CFrame::repaintDirtyViews(CDrawContext* context)
{
    // List order lets a view marked by the inner loop be painted in this same pass: if view 0 is
    // dirty and overlaps view 1, view 1 follows and may in turn mark view 2.
    for (size_t i = 0; i < views.size(); ++i) {
        CView* view = views[i];
        if (!view->isDirty())
            continue;
        if (view->getTransparency())
            paintBackground(context, view->getViewSize());
        // Cleared before painting, so a view may ask for another repaint
        // from its draw (e.g. a meter still falling).
        view->setDirty(false);
        view->draw(context);
        // Views added later lie above this one: paint them again where they overlap.
        for (size_t j = i + 1; j < views.size(); ++j) {
            if (views[j]->getViewSize().intersects(view->getViewSize()))
                views[j]->setDirty(true);
        }
    }
}

void CFrame::setBackground(CBitmap* bitmap)
{
    CView::setBackground(bitmap);
    if (window != nullptr && bitmap != nullptr && bitmap->isLoaded())
        window->setBackgroundColor(topLeftPixel(*bitmap));
}

void CFrame::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    // While a loaded bitmap is set, the window keeps the colour taken from it, and the new one is
    // just stored.
    if (window != nullptr && (background == nullptr || !background->isLoaded()))
        window->setBackgroundColor(color);
    setDirty(true);
}

void CFrame::idle()
{
    if (!isValid())
        return;
    const CRect exposed = window != nullptr ? window->processEvents() : CRect();
    {
        // The context must end before the exposed area is shown, so that what is shown comes from
        // the finished buffer.
        CDrawContext context(this);
        if (isDirty())
            draw(&context);
        else
            repaintDirtyViews(&context);
    }  // the context shows what it painted
    if (!exposed.isEmpty())
        present(fromDevice(exposed));
}

void CFrame::present(const CRect& area)
{
    if (window == nullptr || !window->isAlive() || backBuffer == nullptr)
        return;
    // Clipped to the frame, so the scaled rectangle stays within the buffer, which measures
    // exactly size times scale.
    const CRect visible = area.intersection(size);
    if (visible.isEmpty())
        return;
    window->present(*backBuffer, toDevice(visible));
}

CRect CFrame::toDevice(const CRect& area) const
{
    return CRect(area.left * scale, area.top * scale, area.right * scale, area.bottom * scale);
}

// The frame pixels that cover a device area: partly covered ones included.
CRect CFrame::fromDevice(const CRect& area) const
{
    // At scale 2, device edges 3 and 5 become frame edges 1 and 3, which cover device pixels 2 to
    // 5.
    return CRect(dividedRoundingDown(area.left, scale), dividedRoundingDown(area.top, scale),
                 dividedRoundingUp(area.right, scale), dividedRoundingUp(area.bottom, scale));
}

}  // namespace gui
