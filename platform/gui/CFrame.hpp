// The root of a plug-in window: it owns the views, keeps the back buffer
// into which every painting goes, and shows that buffer in its own window.
//
// With a parent window the frame creates a child window of it (see
// internal/SystemWindow.hpp) and shows the back buffer there after painting
// and whenever the window system asks (an uncovered area). Without a
// parent it is headless: it paints into its back buffer only, which is
// what tests read.
//
// A frame has a display scale k (1, 2 or 3, see DisplayScale.hpp): its
// views keep their layout in frame coordinates, while its back buffer and
// window are k times as large, so everything painted is k times as large in
// device pixels (lines k times as thick, bitmaps by pixel repetition, text
// with a font k times the size). At scale 1 both are the same.
//
// Mouse input: the window's button and wheel events reach the frame at its
// idle, which hands them to its views in frame coordinates (device pixels
// divided by the scale): a press to the topmost view under the pointer
// whose mouse is enabled and that takes it (CView::onMouseDown), its
// release to the view that took the press. A headless frame gets the same
// through mouseDown, mouseUp and mouseWheel.
//
// User-interface thread only. The frame does nothing between calls: a host
// pumps it through idle().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/CColor.hpp"
#include "gui/CView.hpp"
#include "gui/PixelImage.hpp"

namespace gui {

class AEffGUIEditor;
class CDrawContext;

namespace internal {
class SystemWindow;
struct MouseEvent;
}  // namespace internal

class CFrame : public CView {
public:
    // size: the frame's rectangle, its top-left at (0, 0) of the parent
    // window; frame coordinates start at that corner. parentWindow: the
    // host's window (an X11 Window id as a pointer, or a Windows HWND), or
    // null for a headless frame. editor: the editor that owns the frame, may
    // be null.
    // backgroundColor: painted where the frame has no background bitmap,
    // and what the window shows until the frame first presents itself.
    // scale: device pixels per frame pixel, taken as 1 .. 3.
    CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor,
           const CColor& backgroundColor = kGreyCColor, int32_t scale = 1);
    // Destroys the views, the window and the back buffer.
    ~CFrame() override;

    // The back buffer exists and, with a parent window, the frame's window
    // was made. A frame that is not valid paints nothing.
    bool isValid() const;
    bool hasWindow() const { return window != nullptr; }
    // The frame's own window as the window system's handle (an X11 Window
    // id, an HWND), 0 for a headless frame. A host that embeds the frame's window
    // (an LV2 UI's widget) needs it.
    uintptr_t getWindowHandle() const;
    AEffGUIEditor* getEditor() const { return editor; }
    int32_t getScale() const { return scale; }

    // Takes view into the frame, which then destroys it with itself, and
    // marks it dirty. Answers false (the caller keeps the view) for a null
    // view, one already added, or when there is no memory.
    bool addView(CView* view);
    // Takes view out; destroys it when destroy is true, at once or, while
    // a mouse event is being handed out (the view may be the one handling
    // it), right after that. Answers whether it was there.
    bool removeView(CView* view, bool destroy = true);
    int32_t getNbViews() const { return int32_t(views.size()); }
    CView* getView(int32_t index) const;

    // Paints the background and every view, in the order added.
    void draw(CDrawContext* context) override;
    // Also sets the colour of the window's uncovered parts (the bitmap's
    // top-left pixel) and repaints everything at the next idle.
    void setBackground(CBitmap* bitmap) override;
    // Colour painted where the frame has no background bitmap.
    void setBackgroundColor(const CColor& color);

    // Handles the window's events (mouse events are handed out as by
    // mouseDown, mouseUp and mouseWheel), repaints everything if the frame
    // is dirty or else the dirty views, and shows what changed.
    void idle();

    // A press of the button in buttons (CButtonState bits, modifiers
    // included) at where, in frame coordinates: offered to the modal view if
    // there is one, else to the views under where whose mouse is enabled,
    // the one added last first, until one takes it. Answers whether one did.
    bool mouseDown(const CPoint& where, int32_t buttons);
    // The release: to the view that took the last press, if it is still in
    // the frame; answers whether it took it.
    bool mouseUp(const CPoint& where, int32_t buttons);
    // steps wheel notches, positive away from the user; offered as a press is.
    bool mouseWheel(const CPoint& where, int32_t steps, int32_t buttons);
    // While a modal view is set, it alone gets every mouse event, wherever
    // the pointer is (a popup list that closes on a click outside it). It
    // must be one of the frame's views; null ends it, and so does removing
    // the view.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // Repaints the dirty views into context now, so that they reach the
    // screen with whatever else context paints, in one picture.
    void repaintDirtyViews(CDrawContext* context);

    // The image every painting goes to, null when the frame is not valid.
    // It has scale x scale device pixels per frame pixel, and that scale as
    // its own (PixelImage::getScale).
    PixelImage* getBackBuffer() const { return backBuffer.get(); }
    // Shows area (frame coordinates) of the back buffer in the window
    // (headless: nothing).
    void present(const CRect& area);

private:
    class MouseDispatch;

    void paintBackground(CDrawContext* context, const CRect& area);
    void deliver(const internal::MouseEvent& event);
    bool anyViewTakesMouseInput() const;
    template <typename Offer>
    CView* offerMouseEvent(const CPoint& where, Offer&& offer);
    void destroyRemovedViews();

    CRect toDevice(const CRect& area) const;
    CRect fromDevice(const CRect& area) const;

    int32_t scale;
    std::unique_ptr<PixelImage> backBuffer;
    std::unique_ptr<internal::SystemWindow> window;
    bool wantsWindow;
    AEffGUIEditor* editor;
    std::vector<CView*> views;
    CColor backgroundColor;
    CView* modalView = nullptr;
    CView* pressedView = nullptr;  // took the last press; gets its release
    int32_t mouseDispatchDepth = 0;
    // Views removed while a mouse event was being handed out, destroyed
    // after it; reserved as large as views, so keeping one never fails.
    std::vector<CView*> removedViews;
};

}  // namespace gui
