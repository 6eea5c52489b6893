// The images of a Windows icon as tests read them: from an .ico file's
// bytes, or one by one from a program's icon resources (RT_ICON, the same
// bytes as in the file). Plain byte reading, the same on Linux and under
// Wine. The tests hold every image to what Windows' drawing needs: it
// AND-s the mask into the background and XOR-s the colour image over it,
// so every pixel the mask leaves transparent has to be black in the colour
// image, or the background shows through changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// What one icon image (a BITMAPINFOHEADER, its colour table, the colour
// image and the 1-bit mask) holds under its mask.
struct IconImageMask {
    bool readable = false;  // an uncompressed image of 1, 4, 8, 24 or 32 bits
    std::string problem;    // why not, when not readable
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int maskedPixels = 0;       // transparent in the mask
    int maskedNotBlack = 0;     // of those, not black in the colour image
    std::string firstNotBlack;  // "x,y = (r,g,b)" of the first such, top-down
};

IconImageMask ReadIconImageMask(const unsigned char* bytes, size_t size);

// The images of an .ico file, each entry's bytes; empty when the bytes are
// not an icon file or an entry lies outside them.
std::vector<std::vector<unsigned char>> ImagesOfIcoFile(const std::vector<unsigned char>& file);

// "32x32, 8 bits: 76 of 140 masked pixels not black, the first 0,0 =
// (0,255,0)", or the problem: for a test's failure message.
std::string Describe(const IconImageMask& mask);

// Whether a set of icon images (a file's, a program's) draws as Windows
// should: at least one image, each readable and black under its mask. The
// text has one line per image, Describe()'s.
struct IconImagesCheck {
    bool passed = false;
    std::string text;
};
IconImagesCheck CheckIconImages(const std::vector<std::vector<unsigned char>>& images);

#if defined(_WIN32)
// The icon images (RT_ICON resources) of a program or DLL, read from the
// file without running it; empty when it cannot be loaded or has none.
std::vector<std::vector<unsigned char>> IconResourcesOf(const std::string& file);
#endif

}  // namespace testsupport
