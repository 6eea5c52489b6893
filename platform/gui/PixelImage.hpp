// The kit's one picture format: an image in memory of width x height device
// pixels, each a native 32-bit word 0xAARRGGBB (bytes B, G, R, A on x86),
// rows from the top, one after the other without padding.
//
// That is the layout of a cairo RGB24 or ARGB32 image and of a 32-bit
// top-down Windows DIB, so the kit paints into it with its own code, the
// window system shows it without conversion, and the system's text renderer
// (cairo on Linux, GDI on Windows) draws straight into it. Every pixel the
// kit's own code paints is therefore the same on every platform.
//
// An image without alpha is opaque: its top byte means nothing. An image
// with alpha holds premultiplied colour, as cairo's ARGB32 does.
//
// An image has a scale, the device pixels per frame pixel it is drawn at:
// a frame's back buffer and its offscreens have the frame's display scale,
// bitmaps 1. Frame coordinates on it run from 0 to width / scale.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/CColor.hpp"
#include "gui/CRect.hpp"

namespace gui {

class PixelImage {
public:
    // An image of width x height device pixels, every pixel 0. Null when a
    // size is not positive, the scale is not positive, or memory is short.
    static std::unique_ptr<PixelImage> create(int32_t width, int32_t height, int32_t scale = 1,
                                              bool hasAlpha = false);

    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    int32_t getScale() const { return scale; }
    bool hasAlpha() const { return alpha; }
    // Bytes from one row to the next.
    int32_t getStride() const { return width * 4; }
    // The image in frame coordinates: (0, 0, width / scale, height / scale).
    CRect getBounds() const { return CRect(0, 0, width / scale, height / scale); }

    uint32_t* row(int32_t y) { return pixels.get() + size_t(y) * size_t(width); }
    const uint32_t* row(int32_t y) const { return pixels.get() + size_t(y) * size_t(width); }
    uint32_t* getPixels() { return pixels.get(); }
    const uint32_t* getPixels() const { return pixels.get(); }

    // The colour of a device pixel (alpha 255 for an image without alpha).
    CColor colorAt(int32_t x, int32_t y) const;

    // The pixel value of an opaque colour.
    static uint32_t pixelOf(const CColor& color)
    {
        return 0xFF000000u | uint32_t(color.red) << 16 | uint32_t(color.green) << 8 |
               uint32_t(color.blue);
    }

private:
    PixelImage(int32_t width, int32_t height, int32_t scale, bool hasAlpha,
               std::unique_ptr<uint32_t[]> pixels);

    int32_t width;
    int32_t height;
    int32_t scale;
    bool alpha;
    std::unique_ptr<uint32_t[]> pixels;
};

}  // namespace gui
