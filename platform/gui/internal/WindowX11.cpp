#include "internal/WindowX11.hpp"

#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace gui::internal {
namespace {

constexpr CColor kEditorGrey{192, 192, 192, 255};

// The pixel value of a colour on the 24-bit TrueColor visual checked in open.
uint32_t pixelFor(const CColor& color)
{
    return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | uint32_t(color.blue);
}

const xcb_screen_t* defaultScreen(Display* display, xcb_connection_t* connection)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = DefaultScreen(display); index > 0 && screens.rem > 0; --index)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data : nullptr;
}

// Whether the screen's root visual is 8-8-8 TrueColor of depth 24 stored
// in 32 bits per pixel: the layout of a cairo RGB24 image.
bool hasRgb24Visual(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    if (screen.root_depth != 24)
        return false;
    bool visualFits = false;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            if (visual.visual_id == screen.root_visual)
                visualFits = visual._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                             visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 &&
                             visual.blue_mask == 0xFF;
        }
    }
    bool formatFits = false;
    for (xcb_format_iterator_t formats =
             xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection));
         formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == 24)
            formatFits = formats.data->bits_per_pixel == 32;
    }
    return visualFits && formatFits;
}

bool windowExists(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    const bool exists = reply != nullptr;
    std::free(reply);
    return exists;
}

}  // namespace

std::unique_ptr<SystemWindow> createSystemWindow(void* parentWindow, const CRect& size)
{
    return WindowX11::create(Window(reinterpret_cast<uintptr_t>(parentWindow)), size);
}

std::unique_ptr<WindowX11> WindowX11::create(Window parent, const CRect& size)
{
    if (parent == 0 || size.width() <= 0 || size.height() <= 0 || size.width() > 0xFFFF ||
        size.height() > 0xFFFF)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<WindowX11> created(new (std::nothrow) WindowX11(display, size));
    if (created == nullptr) {
        XCloseDisplay(display);
        return nullptr;
    }
    if (!created->open(parent))
        return nullptr;  // the destructor closes what open made
    return created;
}

WindowX11::WindowX11(Display* display, const CRect& size)
    : display(display), connection(XGetXCBConnection(display)), size(size)
{}

bool WindowX11::checked(xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

bool WindowX11::open(Window parent)
{
    const xcb_screen_t* screen = defaultScreen(display, connection);
    if (screen == nullptr || !hasRgb24Visual(connection, *screen) ||
        !windowExists(connection, xcb_window_t(parent)))
        return false;
    swapBytes = xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST;

    // A PutImage request carries 24 bytes of header besides the pixels.
    const uint32_t maximumRequestBytes = xcb_get_maximum_request_length(connection) * 4;
    const uint32_t rowBytes = uint32_t(size.width()) * 4;
    maximumRowsPerRequest =
        std::min<uint32_t>((maximumRequestBytes - 24) / rowBytes, uint32_t(size.height()));
    if (maximumRowsPerRequest == 0)
        return false;
    try {
        pixels.resize(size_t(size.width()) * maximumRowsPerRequest);
    } catch (const std::bad_alloc&) {
        return false;
    }

    const xcb_window_t newWindow = xcb_generate_id(connection);
    // The window has the screen's own depth, visual and colormap whatever the
    // parent's are: GTK 3 and compositing hosts give their windows a 32-bit
    // visual, and copying depth or colormap from such a parent would not
    // match the root visual. Values in the order of the mask bits.
    const uint32_t windowValues[] = {
        pixelFor(kEditorGrey),
        0,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
        screen->default_colormap,
    };
    if (!checked(xcb_create_window_checked(
            connection, screen->root_depth, newWindow, xcb_window_t(parent), 0, 0,
            uint16_t(size.width()), uint16_t(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
            windowValues)))
        return false;
    window = newWindow;
    alive = true;

    const xcb_gcontext_t newContext = xcb_generate_id(connection);
    const uint32_t contextValues[] = {0};  // no GraphicsExpose events
    if (!checked(xcb_create_gc_checked(connection, newContext, window, XCB_GC_GRAPHICS_EXPOSURES,
                                       contextValues)))
        return false;
    graphicsContext = newContext;
    return checked(xcb_map_window_checked(connection, window));
}

WindowX11::~WindowX11()
{
    if (graphicsContext != 0)
        checked(xcb_free_gc_checked(connection, graphicsContext));
    processEvents();  // notices a DestroyNotify that is already waiting
    if (alive)
        checked(xcb_destroy_window_checked(connection, window));
    XCloseDisplay(display);
}

void WindowX11::setBackgroundColor(const CColor& color)
{
    if (!alive)
        return;
    const uint32_t value = pixelFor(color);
    if (!checked(
            xcb_change_window_attributes_checked(connection, window, XCB_CW_BACK_PIXEL, &value)))
        alive = false;
}

void WindowX11::present(cairo_surface_t* buffer, const CRect& area)
{
    const CRect visible = area.intersection(CRect(0, 0, size.width(), size.height()));
    if (!alive || visible.isEmpty() || buffer == nullptr)
        return;
    cairo_surface_flush(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const int32_t width = visible.width();
    for (int32_t top = visible.top; top < visible.bottom;) {
        const int32_t rows = std::min<int32_t>(
            visible.bottom - top, int32_t(maximumRowsPerRequest * uint32_t(size.width()) / width));
        for (int32_t row = 0; row < rows; ++row) {
            const unsigned char* source = data + (top + row) * stride + visible.left * 4;
            uint32_t* target = pixels.data() + size_t(row) * width;
            std::memcpy(target, source, size_t(width) * 4);
            if (swapBytes) {
                for (int32_t x = 0; x < width; ++x)
                    target[x] = __builtin_bswap32(target[x]);
            }
        }
        if (!checked(xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                           graphicsContext, uint16_t(width), uint16_t(rows),
                                           int16_t(visible.left), int16_t(top), 0, 24,
                                           uint32_t(width) * uint32_t(rows) * 4,
                                           reinterpret_cast<const uint8_t*>(pixels.data())))) {
            processEvents();  // the window may be gone; if so, stop drawing
            return;
        }
        top += rows;
    }
}

CRect WindowX11::processEvents()
{
    CRect exposed;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.window == window) {
            const XExposeEvent& expose = event.xexpose;
            exposed = exposed.united(
                CRect(expose.x, expose.y, expose.x + expose.width, expose.y + expose.height));
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            alive = false;
        }
    }
    return alive ? exposed : CRect();
}

}  // namespace gui::internal
