/*
 * Runs an Xvfb server for the lifetime of one object and acts as a client of it. The constructor
 * starts the server, learns its display number through a pipe and connects, or throws, so a
 * constructed object has both a child process and an open connection. The window searches,
 * RequestClose and Screenshot all go through that one connection, while the program under test
 * reaches the same server by name(). The destructor ends the connection and then the server, so
 * window ids and name() are of no use afterwards.
 */
#include "tests/host/support/XvfbDisplay.hpp"

#include "tests/host/support/TestSupport.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

// The test program's own environment, which Xvfb is given unchanged.
extern char** environ;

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

// The title decides what TopLevels matches: _NET_WM_NAME if it gives data, otherwise WM_NAME,
// otherwise an empty string.
std::string WindowTitle(Display* display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        // For a UTF8_STRING property the items are bytes, so their count is the title's length in
        // bytes, not in characters.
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

XvfbDisplay::XvfbDisplay()
{
    int fds[2];
    // Close-on-exec keeps both pipe ends from leaking into programs started later; Xvfb gets its
    // end as descriptor 3 through the spawn call.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("Cannot make a pipe for Xvfb");
    }
    // -displayfd: Xvfb takes the first free display number and writes it to fd 3.
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen",  "0",
                          "640x480x24",    "-nolisten",  "tcp", "-noreset", nullptr};
    // The argument list has to end with nullptr, as execve finds its end that way. -noreset keeps
    // the server from resetting itself when its last client disconnects, which can happen between
    // two runs of a program in one test.
    m_pid = SpawnTiedToThisProcess(const_cast<char* const*>(argv), environ, "/dev/null",
                                   "/dev/null", "/dev/null", fds[1]);
    // Without closing this copy of the write end, the read below would not see end of file if Xvfb
    // died early, and would wait out the time limit instead.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        throw std::runtime_error("Cannot start Xvfb");
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time up to the newline: "99\n" leaves number as "99" and the name as
    // ":99". The 20 seconds apply to each byte, not to the whole number.
    while (poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb gave no display number");
    }
    m_name = ":" + number;
    XSetErrorHandler(&IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
    if (m_display == nullptr) {
        throw std::runtime_error("Cannot connect to Xvfb on " + m_name);
    }
}

// Disconnects before stopping the server, since Xlib treats a lost connection as fatal and ends
// the process. A finished constructor means m_pid is a real child; kill with -1 would signal every
// process it may reach. waitpid then reaps the child, so no zombie is left.
XvfbDisplay::~XvfbDisplay()
{
    if (m_display != nullptr) {
        XCloseDisplay(Dpy(m_display));
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

// Looks only at direct children of the root window, in stacking order from the bottom up. An empty
// result can also mean that the tree could not be read, or that the window is not mapped yet.
std::vector<unsigned long> XvfbDisplay::TopLevels(const std::string& title)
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
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && WindowTitle(display, children[i]) == title) {
            found.push_back(children[i]);
        }
    }
    XFree(children);
    return found;
}

// Unlike TopLevels, this does not ask whether a window is mapped, so a hidden one of the right
// size matches too.
bool XvfbDisplay::FindDescendant(unsigned long top, int width, int height, Rect& result)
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
            // Also reached when the child has just gone; the query in the nested call then fails,
            // and the search moves on to the next sibling.
            found = FindDescendant(children[i], width, height, result);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Translating the point (0, 0) gives the corner inside the window's border, and width and height
// leave the border out as well.
bool XvfbDisplay::Geometry(unsigned long window, Rect& result)
{
    Display* display = Dpy(m_display);
    XWindowAttributes attributes{};
    Window child = 0;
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

bool XvfbDisplay::Image::WritePng(const std::string& path, const Rect& area) const
{
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
    // Cairo wants a flush before its memory is written directly and mark_dirty afterwards, or it
    // may miss the changes.
    cairo_surface_flush(png);
    unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const bool inside = area.x + x < width && area.y + y < height;
            const uint32_t pixel = inside ? at(area.x + x, area.y + y) : 0;
            // An RGB24 pixel takes 32 bits in native byte order with the top 8 unused, so a
            // 0xRRGGBB value is copied as it is. Rows are stride bytes apart.
            std::memcpy(data + y * stride + 4 * x, &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(png);
    const bool written = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(png);
    return written;
}

void XvfbDisplay::RequestClose(unsigned long window)
{
    Display* display = Dpy(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could wait in Xlib's buffer until
    // some later call.
    XFlush(display);
}

XvfbDisplay::Image XvfbDisplay::Screenshot()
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
            // Rows follow one another without gaps, as at() expects: at 640 pixels wide, (2, 1) is
            // entry 642. The mask keeps the low 24 bits, so that tests can compare colours
            // directly.
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                static_cast<uint32_t>(XGetPixel(shot, x, y) & 0xffffff);
        }
    }
    XDestroyImage(shot);
    return image;
}

}  // namespace hosttest
