// A private X server for a test (Xvfb on a display number it picks itself),
// and a small X client to find, look at and close windows on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

class XvfbDisplay {
public:
    XvfbDisplay();  // starts Xvfb, 640 x 480 x 24, and connects to it
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const std::string& name() const { return m_name; }  // ":N", for DISPLAY

    struct Rect {
        unsigned long window = 0;
        int x = 0;  // root coordinates
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The mapped top-level windows whose title is exactly title.
    std::vector<unsigned long> TopLevels(const std::string& title);
    // The first window under top (depth first) of exactly width x height.
    bool FindDescendant(unsigned long top, int width, int height, Rect& found);
    // Asks a window to close, as a window manager's close button does.
    void RequestClose(unsigned long window);

    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0xRRGGBB
        uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
        // Writes the part of the image under area as a PNG; answers whether
        // it was written.
        bool WritePng(const std::string& path, const Rect& area) const;
    };
    Image Screenshot();
    // Where a window lies on the screen, in root coordinates.
    bool Geometry(unsigned long window, Rect& result);

private:
    pid_t m_pid = -1;
    std::string m_name;
    void* m_display = nullptr;  // Display*
};

}  // namespace hosttest
