/*
 * Lets a test look at and act on the windows of another X client over a connection of its own.
 * Each search asks the server for its window tree afresh and nothing is cached, so an answer can
 * be out of date as soon as the program moves or destroys a window. Window ids from the searches
 * go on to Geometry and RequestClose, and a Rect also picks the part of a Screenshot that WritePng
 * saves. The searches, RequestClose and Screenshot use the connection unchecked, so isOpen() has
 * to hold first.
 */
#include "tests/host/support/X11TestClient.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstring>
#include <stdexcept>

namespace hosttest {
namespace {

Display* Dpy(void* display)
{
    return static_cast<Display*>(display);
}

// Windows of the program under test come and go while the tests look at
// them; a request about one that has just gone is no reason to end the test.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Prefers the UTF-8 _NET_WM_NAME and turns to the older WM_NAME when that gives no data. A window
// that has neither, or is already gone, gets an empty title.
std::string WindowTitle(Display* display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is in 32-bit units: 1024 reads at most 4096 bytes of title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

X11TestClient::X11TestClient(const std::string& display) : m_name(display)
{
    // Set before connecting, and for the whole process: Xlib's default handler would end the test
    // program at the first error reply.
    XSetErrorHandler(&IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
}

X11TestClient::~X11TestClient()
{
    if (m_display != nullptr) {
        XCloseDisplay(Dpy(m_display));
    }
}

std::vector<unsigned long> X11TestClient::TopLevels(const std::string& title)
{
    Display* display = Dpy(m_display);
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> found;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
        return found;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A window destroyed since XQueryTree makes this return 0 and is passed over. The title
        // comes last because it costs further requests.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && WindowTitle(display, children[i]) == title) {
            found.push_back(children[i]);
        }
    }
    XFree(children);
    return found;
}

// Tests each child before that child's own children, and a whole subtree before the next sibling;
// top itself is not tested. If A (100 x 50) holds B (240 x 113), a search for 240 x 113 from A's
// parent fails on A, descends and stops at B. Without a match, result stays as it was.
bool X11TestClient::FindDescendant(unsigned long top, int width, int height, Rect& result)
{
    Display* display = Dpy(m_display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) {
        return false;
    }
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.width == width &&
            attributes.height == height) {
            Window child = 0;
            XTranslateCoordinates(display, children[i], root, 0, 0, &result.x, &result.y, &child);
            result.window = children[i];
            result.width = width;
            result.height = height;
            found = true;
        } else {
            found = FindDescendant(children[i], width, height, result);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool X11TestClient::Geometry(unsigned long window, Rect& result)
{
    Display* display = Dpy(m_display);
    XWindowAttributes attributes{};
    Window child = 0;
    // The order matters: attributes.root is filled in only once the first call has succeeded.
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &result.x, &result.y,
                               &child)) {
        return false;
    }
    result.window = window;
    result.width = attributes.width;
    result.height = attributes.height;
    return true;
}

bool X11TestClient::Image::WritePng(const std::string& path, const Rect& area) const
{
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
    cairo_surface_flush(png);
    unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Parts of area beyond the right or bottom edge become black. With a 640 wide image
            // and area.x = 600, columns 0 to 39 are copied and the rest are 0.
            const bool inside = area.x + x < width && area.y + y < height;
            const uint32_t pixel = inside ? at(area.x + x, area.y + y) : 0;
            std::memcpy(data + y * stride + 4 * x, &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(png);
    const bool written = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(png);
    return written;
}

void X11TestClient::RequestClose(unsigned long window)
{
    Display* display = Dpy(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window. That
    // client decides when to close, so the window may still be there on return.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

X11TestClient::Image X11TestClient::Screenshot()
{
    Display* display = Dpy(m_display);
    const int screen = DefaultScreen(display);
    Image image;
    image.width = DisplayWidth(display, screen);
    image.height = DisplayHeight(display, screen);
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(image.width),
                  static_cast<unsigned>(image.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        throw std::runtime_error("Cannot read the screen of " + m_name);
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                static_cast<uint32_t>(XGetPixel(shot, x, y) & 0xffffff);
        }
    }
    // Frees the pixel data along with the XImage, so the copy above has to be finished.
    XDestroyImage(shot);
    return image;
}

}  // namespace hosttest
