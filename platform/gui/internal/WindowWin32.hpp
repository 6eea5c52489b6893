// The frame's window on Windows: a child window of the host's window, of a
// window class of the kit's own, registered under the module's instance
// handle (ModuleResources.hpp) while any such window exists.
//
// The host's message loop delivers the window's messages; the window starts
// no thread. It shows the frame's back buffer whenever the frame presents
// it, and again from WM_PAINT when the system asks (an uncovered area),
// from the buffer it last presented, or in the background colour before
// that. When the host destroys its window with the editor still open, the
// child goes with it and the window stops drawing.
//
// Mouse input: while wanted, the window keeps the button and wheel messages
// it receives (the host's loop dispatches them to it) until the frame's next
// processEvents, at most kMaximumPendingMouseEvents of them, and they end
// there, as on X11. While not, they go to the system's default handling (a
// right button's release makes the context-menu message that reaches the
// parent, the wheel goes to the parent).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "gui/internal/SystemWindow.hpp"

namespace gui::internal {

class WindowWin32 final : public SystemWindow {
public:
    // Creates and shows the window at (0, 0) of parent. Null when parent is
    // not a window, or the class or the window cannot be made.
    static std::unique_ptr<WindowWin32> create(HWND parent, const CRect& size,
                                               const CColor& backgroundColor);
    ~WindowWin32() override;

    void setBackgroundColor(const CColor& color) override;
    void present(const PixelImage& buffer, const CRect& area) override;
    // The system sends WM_PAINT to the window itself: no exposed area, only
    // the mouse events kept since the last call.
    WindowEvents processEvents() override;
    void setMouseInput(bool wanted) override;
    bool isAlive() const override { return window != nullptr; }
    uintptr_t nativeHandle() const override { return reinterpret_cast<uintptr_t>(window); }

    HWND getWindow() const { return window; }

private:
    WindowWin32(const CRect& size, const CColor& backgroundColor);
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    void paint(HDC context, const RECT& area);
    void blit(HDC context, const PixelImage& buffer);
    // Answers whether the window takes mouse input, i.e. kept the message
    // (or dropped it, with too many waiting).
    bool keepMouseEvent(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr size_t kMaximumPendingMouseEvents = 64;

    HWND window = nullptr;
    CRect size;
    CColor background;
    const PixelImage* shown = nullptr;
    bool mouseInput = false;
    std::vector<MouseEvent> pendingMouse;
    int wheelDelta = 0;  // the part of a notch not yet complete (WHEEL_DELTA a notch)
};

}  // namespace gui::internal
