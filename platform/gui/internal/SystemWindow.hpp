// The window system's side of a frame: a window of its own, a child of the
// host's parent window, that shows the frame's back buffer. The portable
// widget tree (CFrame and the views) knows only this interface; each window
// system implements it in a file named for it (WindowX11.cpp,
// WindowWin32.cpp).
//
// Everything runs on the user-interface thread, from the frame's
// constructor, idle and destructor; an implementation starts no thread and
// installs no process-wide handler.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/CColor.hpp"
#include "gui/CRect.hpp"
#include "gui/PixelImage.hpp"

namespace gui::internal {

// A mouse event on the window, in the window's device pixels.
struct MouseEvent {
    enum class Kind : uint8_t { ButtonDown, ButtonUp, Wheel };
    Kind kind = Kind::ButtonDown;
    CPoint position;
    // CButtonState bits (CView.hpp): the button pressed or released (none
    // for the wheel) and the modifier keys held.
    int32_t buttons = 0;
    // Wheel: notches, positive away from the user.
    int32_t wheelSteps = 0;
};

// What processEvents found, in the order the window system delivered it.
struct WindowEvents {
    // The area to be shown again, in device pixels (empty when none, and
    // where the window repaints itself).
    CRect exposed;
    // Only while mouse input is wanted (setMouseInput).
    std::vector<MouseEvent> mouse;
};

class SystemWindow {
public:
    virtual ~SystemWindow() = default;

    // The colour the window system fills uncovered parts with before the
    // frame shows them again.
    virtual void setBackgroundColor(const CColor& color) = 0;
    // Shows area of buffer (an image of the window's size) in the window;
    // the area in device pixels, which are the window's and the buffer's.
    // The buffer lives as long as the window: a window system that asks the
    // window itself to repaint (Win32's WM_PAINT) may show it again from
    // there.
    virtual void present(const PixelImage& buffer, const CRect& area) = 0;
    // Handles the window's pending events without waiting; answers the area
    // the window system asks to have shown again and the mouse events.
    virtual WindowEvents processEvents() = 0;
    // Whether the window takes mouse events (off when made). While off,
    // clicks on the window go where the window system sends clicks that a
    // window does not take (on X11 to the host's window below it).
    virtual void setMouseInput(bool wanted) = 0;
    // False once the window was destroyed from outside, e.g. with its parent.
    virtual bool isAlive() const = 0;
    // The window system's handle of the window (an X11 Window id, an
    // HWND), for a host that must know the window it embeds.
    virtual uintptr_t nativeHandle() const = 0;
};

// Creates and shows a window of size.width() x size.height() device pixels
// at (0, 0) of parentWindow (the window system's handle: an X11 Window id
// carried in the pointer, an HWND), filled with backgroundColor until something is
// presented. Answers null when no window can be made: no display, no such
// parent, no way to show the buffer's colours, or no memory.
std::unique_ptr<SystemWindow> createSystemWindow(void* parentWindow, const CRect& size,
                                                 const CColor& backgroundColor);

}  // namespace gui::internal
