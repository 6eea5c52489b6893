// A rectangle of a frame that paints itself. Views live in a CFrame, which
// paints them in the order they were added and repaints, at its idle,
// those marked dirty. Coordinates are frame coordinates.
//
// Mouse input: the frame offers a click to the views under it, the one
// added last first (see CFrame::mouseDown), through onMouseDown; a view
// that answers true took it and the others see nothing of it.
#pragma once

#include <cstdint>

#include "gui/CRect.hpp"

namespace gui {

// The buttons and modifier keys of a mouse event, as bits.
enum CButtonState : int32_t {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
};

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

    // A view whose mouse is disabled is passed over: the frame offers its
    // clicks to the views below it.
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    // Mouse events, called by the frame from its idle (or from
    // CFrame::mouseDown and its siblings) on the user-interface thread.
    // where is in frame coordinates; buttons holds the CButtonState bits of
    // the event (for onMouseDown and onMouseUp the button pressed or
    // released). Each answers whether the view took the event; the base
    // takes none. A view may remove itself, or any view, from its frame
    // from inside them: the frame destroys removed views after the event.
    virtual bool onMouseDown(const CPoint& where, int32_t buttons);
    // Goes to the view that took the mouse down before it, wherever the
    // pointer is now.
    virtual bool onMouseUp(const CPoint& where, int32_t buttons);
    // steps: wheel notches, positive away from the user (up).
    virtual bool onWheel(const CPoint& where, int32_t steps, int32_t buttons);
    // Whether the view takes clicks now. A frame with a window asks the
    // window system for mouse events only while one of its views does:
    // until then clicks on the window reach the host's window below it (a
    // host's context menu). The base answers false; a control that takes
    // clicks answers getMouseEnabled().
    virtual bool takesMouseInput() const { return false; }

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
