// Showing the back buffer on an X screen of any colour depth.
//
// The frame paints into a PixelImage: 8 bits each of red, green and blue in
// a native 32-bit word. An X window takes pixels in the layout of
// its visual: on a TrueColor visual each channel is a run of bits of the
// pixel (5-6-5 at depth 16, 10-10-10 at depth 30, 3-3-2 at depth 8), and a
// pixel takes the bits per pixel of its depth's pixmap format, in the
// server's byte order, with each row padded to the format's scanline pad.
// TrueColorFormat converts rows of the buffer into that layout, each channel
// rounded to the nearest level its bits can hold. Visuals that are not
// TrueColor (PseudoColor, GrayScale, ...) would need a colormap of their own
// and are not used; chooseVisual picks the visual to draw on.
//
// No X headers here: the X11 window describes its screen's visuals in
// VisualDescription and keeps the rest to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "gui/CColor.hpp"

namespace gui::internal {

// One visual of a screen as the server describes it, with the pixmap format
// of its depth.
struct VisualDescription {
    uint32_t id = 0;
    bool trueColor = false;
    uint8_t depth = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint8_t bitsPerPixel = 0;  // of the depth's pixmap format; 0 when the server lists none
    uint8_t scanlinePad = 0;   // bits
};

class TrueColorFormat {
public:
    // The format of visual, its pixels stored most significant byte first
    // when msbFirst (the server's image byte order). Empty when the visual
    // is not TrueColor, a mask is empty, not one run of bits or wider than
    // 16 bits, the masks overlap, or the bits per pixel are not 8, 16, 24 or
    // 32 or too few for the masks.
    static std::optional<TrueColorFormat> forVisual(const VisualDescription& visual, bool msbFirst);

    // The pixel value of a colour (alpha ignored).
    uint32_t pixelFor(const CColor& color) const;
    // The bytes of one row of width pixels, scanline padding included.
    size_t rowBytes(int32_t width) const;
    // Converts width pixels of an image row (0xXXRRGGBB words, PixelImage)
    // into rowBytes(width) bytes at target (the padding is left as it is).
    void convertRow(const uint32_t* rgb24, int32_t width, uint8_t* target) const;

private:
    TrueColorFormat() = default;

    // The bits each 8-bit channel value contributes to a pixel.
    uint32_t redLevels[256] = {};
    uint32_t greenLevels[256] = {};
    uint32_t blueLevels[256] = {};
    int32_t bytesPerPixel = 4;
    int32_t scanlinePadBytes = 4;
    bool msbFirst = false;
};

// The visual to draw on: the root visual when it is TrueColor and
// convertible, else the convertible TrueColor visual with the most colour
// bits (the lower depth on a tie, so plain 24-bit before 32-bit ARGB). Null
// when the screen offers none.
const VisualDescription* chooseVisual(const std::vector<VisualDescription>& visuals,
                                      uint32_t rootVisualId);

// Says on stream that the screen (screenNumber of displayName) has no
// visual the window could draw on. Only the first call in the process
// writes: a host that opens many editors on such a screen gets one line.
void reportNoTrueColorVisual(std::FILE* stream, const char* displayName, int screenNumber);

}  // namespace gui::internal
