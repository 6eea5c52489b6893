/*
 * Allocates zeroed pixel images, reporting every failure as null, and reads single pixels back as
 * colours.
 */
#include "gui/PixelImage.hpp"

#include <limits>
#include <new>

namespace gui {

std::unique_ptr<PixelImage> PixelImage::create(int32_t width, int32_t height, int32_t scale,
                                               bool hasAlpha)
{
    if (width <= 0 || height <= 0 || scale <= 0)
        return nullptr;
    // Rows are addressed with a 32-bit stride (width * 4 bytes).
    if (width > std::numeric_limits<int32_t>::max() / 4)
        return nullptr;
    // Multiplied as size_t, since 50000 x 50000 pixels would overflow int32_t.
    const size_t count = size_t(width) * size_t(height);
    // The trailing parentheses zero the pixels; nothrow makes short memory a null instead of an
    // exception.
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[count]());
    if (pixels == nullptr)
        return nullptr;
    // If this allocation fails the result is null and the pixel array is still freed by its
    // unique_ptr.
    std::unique_ptr<PixelImage> image(
        new (std::nothrow) PixelImage(width, height, scale, hasAlpha, std::move(pixels)));
    return image;
}

PixelImage::PixelImage(int32_t width, int32_t height, int32_t scale, bool hasAlpha,
                       std::unique_ptr<uint32_t[]> pixels)
    : width(width), height(height), scale(scale), alpha(hasAlpha), pixels(std::move(pixels))
{}

CColor PixelImage::colorAt(int32_t x, int32_t y) const
{
    // Nothing is checked here: x and y must lie within the image.
    const uint32_t pixel = row(y)[x];
    return CColor{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel),
                  alpha ? uint8_t(pixel >> 24) : uint8_t(255)};
}

}  // namespace gui
