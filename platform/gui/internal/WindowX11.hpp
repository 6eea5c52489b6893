// The frame's window on X11: a child of the host's window, shown through
// an Xlib connection of its own that the window opens when it is made and
// closes when it is destroyed.
//
// The host pumps the window from the editor's idle; the window starts no
// thread and installs no X error handler (a plug-in is a guest in its
// host's process). Xlib only connects and reads events; every request goes
// out through the connection's XCB side and has its error checked, so an
// error (e.g. the host destroyed the parent early) never reaches Xlib's
// process-wide handler, which would end the host. The window also watches
// its DestroyNotify and stops drawing once it is gone.
//
// The back buffer is shown with PutImage, which needs the usual TrueColor
// visual of depth 24 with 32 bits per pixel; other screens are refused.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/SystemWindow.hpp"

namespace gui::internal {

class WindowX11 final : public SystemWindow {
public:
    // Opens a connection to $DISPLAY and creates and maps the window, with
    // the editor grey as its background. Null when the display cannot be
    // opened, the parent does not exist, the screen is not 24-bit
    // TrueColor, or anything cannot be made.
    static std::unique_ptr<WindowX11> create(Window parent, const CRect& size);
    ~WindowX11() override;

    void setBackgroundColor(const CColor& color) override;
    void present(cairo_surface_t* buffer, const CRect& area) override;
    CRect processEvents() override;
    bool isAlive() const override { return alive; }

    Window getWindow() const { return window; }

private:
    WindowX11(Display* display, const CRect& size);
    bool open(Window parent);
    bool checked(xcb_void_cookie_t cookie);

    Display* display;
    xcb_connection_t* connection;
    CRect size;
    xcb_window_t window = 0;
    xcb_gcontext_t graphicsContext = 0;
    bool alive = false;
    bool swapBytes = false;  // the server wants MSB-first pixels
    uint32_t maximumRowsPerRequest = 0;
    std::vector<uint32_t> pixels;  // one PutImage's worth of pixels
};

}  // namespace gui::internal
