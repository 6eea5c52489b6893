// A rectangle of a frame that paints itself. Views live in a CFrame, which
// paints them in the order they were added and repaints, at its idle,
// those marked dirty. Coordinates are frame coordinates.
#pragma once

#include <cstdint>

#include "gui/CRect.hpp"

namespace gui {

class CBitmap;
class CDrawContext;
class CFrame;

class CView {
public:
    explicit CView(const CRect& size);
    // Releases the background bitmap.
    virtual ~CView();

    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Paints the view; the base paints the background bitmap, if any, and
    // marks the view clean.
    virtual void draw(CDrawContext* context);

    // A dirty view is repainted at the frame's next idle.
    virtual void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& rect);
    int32_t getWidth() const { return size.width(); }
    int32_t getHeight() const { return size.height(); }

    // Takes a reference to bitmap (may be null) and drops the one to the
    // previous background.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    // The pixel of the background bitmap shown at the view's top-left.
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // A transparent view shows what lies below it where it paints nothing;
    // the frame paints its own background under it before repainting it.
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    // The kit delivers no mouse input; the flag is kept for callers that
    // set it.
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    // Set by the frame when it takes the view.
    void setParentFrame(CFrame* frame) { parentFrame = frame; }
    CFrame* getFrame() const { return parentFrame; }

protected:
    CRect size;
    CFrame* parentFrame = nullptr;
    CBitmap* background = nullptr;
    CPoint backOffset;
    bool dirty = true;
    bool transparent = false;
    bool mouseEnabled = true;
};

}  // namespace gui
