// The test's own connection to the X server that the program under test
// uses: it finds windows by title and size, takes screenshots and closes
// windows as a window manager would. X errors about windows that have just
// gone are ignored, as the program's windows come and go while the test
// looks at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

class X11TestClient {
public:
    // Connects to display (":N"); isOpen() tells whether that worked.
    explicit X11TestClient(const std::string& display);
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool isOpen() const { return m_display != nullptr; }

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
    std::string m_name;
    void* m_display = nullptr;  // Display*
};

}  // namespace hosttest
