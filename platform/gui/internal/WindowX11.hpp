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
// The back buffer is shown with PutImage on a TrueColor visual of any depth
// (the screen's own when it is TrueColor, see TrueColorFormat.hpp), its
// pixels converted to the visual's layout. A screen without any TrueColor
// visual gets no window, and one line on stderr says why.
//
// Mouse input: while wanted, the window selects button presses and
// releases (only one client may, and the window is this connection's own);
// buttons 1, 2, 3 are the left, middle and right button, 4 and 5 the
// wheel's notches up and down.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gui/internal/SystemWindow.hpp"
#include "gui/internal/TrueColorFormat.hpp"

namespace gui::internal {

class WindowX11 final : public SystemWindow {
public:
    // Opens a connection to $DISPLAY and creates and maps the window, filled
    // with backgroundColor. Null when the display cannot be opened, the
    // parent does not exist, the screen has no TrueColor visual, or anything
    // cannot be made.
    static std::unique_ptr<WindowX11> create(Window parent, const CRect& size,
                                             const CColor& backgroundColor);
    ~WindowX11() override;

    void setBackgroundColor(const CColor& color) override;
    void present(const PixelImage& buffer, const CRect& area) override;
    WindowEvents processEvents() override;
    void setMouseInput(bool wanted) override;
    bool isAlive() const override { return alive; }
    uintptr_t nativeHandle() const override { return window; }

    Window getWindow() const { return window; }

private:
    WindowX11(Display* display, const CRect& size);
    bool open(Window parent, const CColor& backgroundColor);
    bool chooseFormat(const xcb_screen_t& screen);
    bool reservePixels();
    bool createWindow(Window parent, const xcb_screen_t& screen, const CColor& backgroundColor);
    bool checked(xcb_void_cookie_t cookie);

    Display* display;
    xcb_connection_t* connection;
    CRect size;
    xcb_window_t window = 0;
    xcb_gcontext_t graphicsContext = 0;
    xcb_colormap_t colormap = 0;  // only for a visual other than the screen's own
    bool alive = false;
    bool mouseInput = false;
    VisualDescription visual;
    std::optional<TrueColorFormat> format;
    uint32_t maximumRowsPerRequest = 0;
    std::vector<uint8_t> pixels;  // one PutImage's worth of converted rows
};

}  // namespace gui::internal
