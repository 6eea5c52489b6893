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
}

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
    // Takes view out; destroys it when destroy is true. Answers whether it
    // was there.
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

    // Handles the window's events, repaints everything if the frame is
    // dirty or else the dirty views, and shows what changed.
    void idle();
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
    void paintBackground(CDrawContext* context, const CRect& area);

    CRect toDevice(const CRect& area) const;
    CRect fromDevice(const CRect& area) const;

    int32_t scale;
    std::unique_ptr<PixelImage> backBuffer;
    std::unique_ptr<internal::SystemWindow> window;
    bool wantsWindow;
    AEffGUIEditor* editor;
    std::vector<CView*> views;
    CColor backgroundColor;
};

}  // namespace gui
