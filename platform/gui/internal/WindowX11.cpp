/*
 * Opens a child window inside a host's X11 window, draws a pixel image into it and collects its
 * expose and mouse events. Creation runs in a fixed order: the visual's pixel format is chosen
 * first, because the conversion buffer and the window's background both depend on it, then come
 * the window, its graphics context and the mapping. After that, present converts rows into the
 * shared buffer and sends them in bands, while processEvents drains the event queue. Both depend
 * on the alive flag, which drops when a DestroyNotify is read or a background change fails.
 */
#include "gui/internal/WindowX11.hpp"

#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "gui/CView.hpp"

namespace gui::internal {
namespace {

// Structure notification brings the DestroyNotify that processEvents needs to learn that the
// window is gone.
constexpr uint32_t kBaseEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Kept apart from the base mask because X passes button events a window does not select up to its
// ancestors, so the host can receive them while mouse input is off.
constexpr uint32_t kMouseEventMask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

int32_t modifierBits(unsigned int state)
{
    return ((state & ShiftMask) != 0 ? kShift : 0) | ((state & ControlMask) != 0 ? kControl : 0) |
           ((state & Mod1Mask) != 0 ? kAlt : 0);
}

// The event of a press or release of X button number button; false for
// buttons the kit has no use for (the horizontal wheel, extra buttons) and
// for the release of a wheel notch.
bool toMouseEvent(const XButtonEvent& event, MouseEvent& converted)
{
    // The position and modifiers are filled in even when the answer is false, so a caller must use
    // the result only on true.
    converted.position = CPoint(event.x, event.y);
    converted.buttons = modifierBits(event.state);
    const bool pressed = event.type == ButtonPress;
    switch (event.button) {
    case Button4:
    case Button5:
        // X reports one wheel notch as a press followed by a release; counting both would double
        // the scroll.
        if (!pressed)
            return false;
        converted.kind = MouseEvent::Kind::Wheel;
        converted.wheelSteps = event.button == Button4 ? 1 : -1;
        return true;
    case Button1:
    case Button2:
    case Button3:
        converted.kind = pressed ? MouseEvent::Kind::ButtonDown : MouseEvent::Kind::ButtonUp;
        // Only the button that changed is added to the modifiers; other buttons held at the time
        // are not reported.
        converted.buttons |= event.button == Button1   ? kLButton
                             : event.button == Button2 ? kMButton
                                                       : kRButton;
        return true;
    default:
        return false;
    }
}

// A PutImage request carries 24 bytes of header besides the pixels.
constexpr uint32_t kPutImageHeaderBytes = 24;

const xcb_screen_t* defaultScreen(Display* display, xcb_connection_t* connection)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // XCB offers screens only through an iterator, so screen number 2 takes two steps. Running out
    // of screens ends in null.
    for (int index = DefaultScreen(display); index > 0 && screens.rem > 0; --index)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data : nullptr;
}

const xcb_format_t* pixmapFormatOf(const xcb_setup_t* setup, uint8_t depth)
{
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data;
    }
    return nullptr;
}

// Every visual of the screen, with the pixmap format of its depth.
std::vector<VisualDescription> describeVisuals(const xcb_setup_t* setup, const xcb_screen_t& screen)
{
    std::vector<VisualDescription> described;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        // A depth without a pixmap format is still listed, with 0 bits per pixel and 0 padding.
        const xcb_format_t* format = pixmapFormatOf(setup, depths.data->depth);
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            described.push_back(VisualDescription{
                visual.visual_id, visual._class == XCB_VISUAL_CLASS_TRUE_COLOR, depths.data->depth,
                visual.red_mask, visual.green_mask, visual.blue_mask,
                uint8_t(format != nullptr ? format->bits_per_pixel : 0),
                uint8_t(format != nullptr ? format->scanline_pad : 0)});
        }
    }
    return described;
}

bool windowExists(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    // This waits for the server's answer. A bad window id yields a null reply and an error; both
    // blocks belong to the caller, and free accepts whichever is null.
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    const bool exists = reply != nullptr;
    std::free(reply);
    return exists;
}

}  // namespace

std::unique_ptr<SystemWindow> createSystemWindow(void* parentWindow, const CRect& size,
                                                 const CColor& backgroundColor)
{
    // The pointer carries the X window id itself as a number and is not dereferenced.
    return WindowX11::create(Window(reinterpret_cast<uintptr_t>(parentWindow)), size,
                             backgroundColor);
}

std::unique_ptr<WindowX11> WindowX11::create(Window parent, const CRect& size,
                                             const CColor& backgroundColor)
{
    // The protocol carries a window's width and height as 16-bit values and refuses zero, so sizes
    // outside 1 to 65535 are turned away before the casts in createWindow could cut them short.
    if (parent == 0 || size.width() <= 0 || size.height() <= 0 || size.width() > 0xFFFF ||
        size.height() > 0xFFFF)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<WindowX11> created(new (std::nothrow) WindowX11(display, size));
    if (created == nullptr) {
        // No object exists to own the display here; from this point on the destructor closes it.
        XCloseDisplay(display);
        return nullptr;
    }
    if (!created->open(parent, backgroundColor))
        return nullptr;  // the destructor closes what open made
    return created;
}

WindowX11::WindowX11(Display* display, const CRect& size)
    : display(display), connection(XGetXCBConnection(display)), size(size)
{}

bool WindowX11::checked(xcb_void_cookie_t cookie)
{
    // Waits for the server to process the request, so each call costs a round trip. The cookie
    // must come from a _checked request; otherwise the error would arrive as an event instead.
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

bool WindowX11::open(Window parent, const CColor& backgroundColor)
{
    const xcb_screen_t* screen = defaultScreen(display, connection);
    if (screen == nullptr || !windowExists(connection, xcb_window_t(parent)))
        return false;
    if (!chooseFormat(*screen)) {
        reportNoTrueColorVisual(stderr, DisplayString(display), DefaultScreen(display));
        return false;
    }
    if (!reservePixels() || !createWindow(parent, *screen, backgroundColor))
        return false;

    const xcb_gcontext_t newContext = xcb_generate_id(connection);
    const uint32_t contextValues[] = {0};  // no GraphicsExpose events
    if (!checked(xcb_create_gc_checked(connection, newContext, window, XCB_GC_GRAPHICS_EXPOSURES,
                                       contextValues)))
        return false;
    // Stored only once the server has accepted it, so the destructor does not free an id that was
    // never created.
    graphicsContext = newContext;
    return checked(xcb_map_window_checked(connection, window));
}

bool WindowX11::chooseFormat(const xcb_screen_t& screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    std::vector<VisualDescription> visuals;
    try {
        visuals = describeVisuals(setup, screen);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const VisualDescription* chosen = chooseVisual(visuals, screen.root_visual);
    if (chosen == nullptr)
        return false;
    // Copied because the list of descriptions ends with this function, while present and
    // createWindow need the visual later.
    visual = *chosen;
    format =
        TrueColorFormat::forVisual(visual, setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST);
    return format.has_value();
}

bool WindowX11::reservePixels()
{
    // The length is given in units of four bytes.
    const uint32_t maximumRequestBytes = xcb_get_maximum_request_length(connection) * 4;
    const size_t rowBytes = format->rowBytes(size.width());
    // With a limit of 65535 units, 262140 bytes, and rows of 1600 bytes, (262140 - 24) / 1600
    // gives 163 rows. A window of 100 rows reserves only 100.
    maximumRowsPerRequest = std::min<uint32_t>(
        uint32_t((maximumRequestBytes - kPutImageHeaderBytes) / rowBytes), uint32_t(size.height()));
    // Not even one row fits into a request, so nothing could be drawn.
    if (maximumRowsPerRequest == 0)
        return false;
    try {
        pixels.resize(rowBytes * maximumRowsPerRequest);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool WindowX11::createWindow(Window parent, const xcb_screen_t& screen,
                             const CColor& backgroundColor)
{
    // The window has its own visual and colormap whatever the parent's are:
    // GTK 3 and compositing hosts give their windows a 32-bit visual, and
    // copying depth or colormap from such a parent would not match. A
    // visual other than the screen's own needs a colormap made for it.
    xcb_colormap_t windowColormap = screen.default_colormap;
    if (visual.id != screen.root_visual) {
        const xcb_colormap_t newColormap = xcb_generate_id(connection);
        if (!checked(xcb_create_colormap_checked(connection, XCB_COLORMAP_ALLOC_NONE, newColormap,
                                                 screen.root, visual.id)))
            return false;
        // Recorded before the window is made, so the destructor frees the colormap even if the
        // next request fails.
        colormap = newColormap;
        windowColormap = newColormap;
    }
    const xcb_window_t newWindow = xcb_generate_id(connection);
    // Values in the order of the mask bits.
    const uint32_t windowValues[] = {
        format->pixelFor(backgroundColor),
        0,
        kBaseEventMask,
        windowColormap,
    };
    // The border pixel is given explicitly although the border is 0 wide: by default X copies the
    // parent's border pixmap, which fails when the depths differ.
    if (!checked(xcb_create_window_checked(
            connection, visual.depth, newWindow, xcb_window_t(parent), 0, 0, uint16_t(size.width()),
            uint16_t(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual.id,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
            windowValues)))
        return false;
    window = newWindow;
    alive = true;
    return true;
}

WindowX11::~WindowX11()
{
    if (graphicsContext != 0)
        checked(xcb_free_gc_checked(connection, graphicsContext));
    // This must come before the alive test, or a window already destroyed along with its parent
    // would be destroyed again.
    processEvents();  // notices a DestroyNotify that is already waiting
    if (alive)
        checked(xcb_destroy_window_checked(connection, window));
    if (colormap != 0)
        checked(xcb_free_colormap_checked(connection, colormap));
    // Last, since the requests above need the connection.
    XCloseDisplay(display);
}

void WindowX11::setBackgroundColor(const CColor& color)
{
    if (!alive)
        return;
    const uint32_t value = format->pixelFor(color);
    if (!checked(
            xcb_change_window_attributes_checked(connection, window, XCB_CW_BACK_PIXEL, &value)))
        alive = false;
}

void WindowX11::present(const PixelImage& buffer, const CRect& area)
{
    // Clipping to the buffer as well as the window keeps the row reads below inside the image when
    // the two sizes differ.
    const CRect visible = area.intersection(CRect(0, 0, size.width(), size.height()))
                              .intersection(CRect(0, 0, buffer.getWidth(), buffer.getHeight()));
    if (!alive || visible.isEmpty())
        return;
    const int32_t width = visible.width();
    const size_t rowBytes = format->rowBytes(width);
    // A narrower area fits more rows into the same buffer: 260800 bytes hold 163 rows of 1600
    // bytes, but 652 rows of 400. The clipped width never exceeds the window's, for which at least
    // one row was reserved.
    const int32_t rowsPerRequest = int32_t(pixels.size() / rowBytes);
    for (int32_t top = visible.top; top < visible.bottom;) {
        // The last band takes what is left: 300 rows at 163 per request go out as 163 and 137.
        const int32_t rows = std::min<int32_t>(visible.bottom - top, rowsPerRequest);
        for (int32_t row = 0; row < rows; ++row) {
            const uint32_t* source = buffer.row(top + row) + visible.left;
            format->convertRow(source, width, pixels.data() + size_t(row) * rowBytes);
        }
        // Image and window share their origin, so the same left and top serve as source and
        // destination.
        if (!checked(xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                           graphicsContext, uint16_t(width), uint16_t(rows),
                                           int16_t(visible.left), int16_t(top), 0, visual.depth,
                                           uint32_t(rowBytes * size_t(rows)), pixels.data()))) {
            processEvents();  // the window may be gone; if so, stop drawing
            return;
        }
        top += rows;
    }
}

void WindowX11::setMouseInput(bool wanted)
{
    if (!alive || wanted == mouseInput)
        return;
    // The new mask replaces the old one entirely, so the base events have to be included each
    // time.
    const uint32_t mask = kBaseEventMask | (wanted ? kMouseEventMask : 0);
    if (!checked(
            xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)))
        return;
    // Changed only on success, so a refused request can be tried again with the same value.
    mouseInput = wanted;
}

WindowEvents WindowX11::processEvents()
{
    WindowEvents events;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.window == window) {
            const XExposeEvent& expose = event.xexpose;
            // X gives an origin and an extent while CRect takes edges: x 10 with width 30 becomes
            // left 10, right 40.
            events.exposed = events.exposed.united(
                CRect(expose.x, expose.y, expose.x + expose.width, expose.y + expose.height));
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            alive = false;
        } else if ((event.type == ButtonPress || event.type == ButtonRelease) &&
                   event.xbutton.window == window && mouseInput) {
            // The mouseInput test above discards button events that were still queued when input
            // was switched off.
            MouseEvent converted;
            if (toMouseEvent(event.xbutton, converted)) {
                try {
                    events.mouse.push_back(converted);
                } catch (const std::bad_alloc&) {
                    // The click is lost, as one the window system dropped.
                }
            }
        }
    }
    // A window found gone reports nothing, even if exposures or clicks were gathered earlier in
    // the same call.
    if (!alive)
        return WindowEvents{};
    return events;
}

}  // namespace gui::internal
