/*
 * Fills areas and copies images pixel by pixel in integer arithmetic. Both entry points first turn
 * the frame area into device pixels cut to the target, then walk it row by row. Copying asks, for
 * each target pixel, which source pixel lies under its centre. Translucent colour from either goes
 * through the same premultiplied blend.
 */
#include "gui/internal/PixelPainting.hpp"

#include <algorithm>

namespace gui::internal {
namespace {

// The device pixels of a frame area on an image, within the image.
CRect devicePixels(const PixelImage& image, const CRect& area)
{
    const int32_t k = image.getScale();
    return CRect(area.left * k, area.top * k, area.right * k, area.bottom * k)
        .intersection(CRect(0, 0, image.getWidth(), image.getHeight()));
}

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

// Premultiplied source over target, each channel rounded to the nearest.
uint32_t over(uint32_t source, uint32_t target)
{
    // Half red 0x80800000 over white 0xFFFFFFFF: red gives 128 + 127 = 255, green and blue 0 +
    // 127, so the result is 0xFFFF7F7F.
    const uint32_t alpha = source >> 24;
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return target;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t value =
            channel(source, shift) + (channel(target, shift) * (255 - alpha) + 127) / 255;
        // Properly premultiplied input never passes 255; a source channel larger than its alpha
        // could, and would spill into the next channel.
        result |= std::min<uint32_t>(value, 255) << shift;
    }
    return result;
}

// The source device coordinate nearest to the centre of target device
// coordinate t: (t + 1/2) / kt frame pixels, less the origin, times ks.
int32_t nearestSource(int32_t t, int32_t targetScale, int32_t sourceScale, int32_t origin)
{
    // Both terms are doubled to keep the half pixel in integers. With target scale 2, source scale
    // 1 and origin 3, t = 6 gives (13 - 12) / 4 = 0, the first source pixel.
    const int64_t numerator =
        (2 * int64_t(t) + 1) * sourceScale - 2 * int64_t(origin) * sourceScale * targetScale;
    const int64_t denominator = 2 * int64_t(targetScale);
    const int64_t quotient = numerator / denominator;
    // Division truncates towards zero, so negatives are lowered to the floor: t = 5 above gives -1
    // / 4, which must become -1 and be skipped, not repeat pixel 0.
    return int32_t(numerator % denominator < 0 ? quotient - 1 : quotient);
}

}  // namespace

void fillArea(PixelImage& target, const CRect& area, const CColor& color)
{
    const CRect pixels = devicePixels(target, area);
    if (pixels.isEmpty())
        return;
    const uint32_t alpha = color.alpha;
    // over() expects premultiplied colour, so the channels are scaled here once: red 255 at alpha
    // 128 becomes 128.
    const uint32_t premultiplied = alpha << 24 | (uint32_t(color.red) * alpha + 127) / 255 << 16 |
                                   (uint32_t(color.green) * alpha + 127) / 255 << 8 |
                                   (uint32_t(color.blue) * alpha + 127) / 255;
    // The top byte of an image without alpha means nothing: it is opaque.
    const uint32_t opaque = target.hasAlpha() ? 0 : 0xFF000000u;
    for (int32_t y = pixels.top; y < pixels.bottom; ++y) {
        uint32_t* row = target.row(y);
        for (int32_t x = pixels.left; x < pixels.right; ++x)
            row[x] = alpha == 255 ? premultiplied : over(premultiplied, row[x] | opaque);
    }
}

void copyPixels(PixelImage& target, const CRect& area, const PixelImage& source,
                const CPoint& sourceOrigin, bool blend)
{
    const CRect pixels = devicePixels(target, area);
    const int32_t kt = target.getScale();
    const int32_t ks = source.getScale();
    const uint32_t opaque = target.hasAlpha() ? 0 : 0xFF000000u;
    for (int32_t y = pixels.top; y < pixels.bottom; ++y) {
        const int32_t sourceY = nearestSource(y, kt, ks, sourceOrigin.y);
        // Target pixels beyond the source keep their value.
        if (sourceY < 0 || sourceY >= source.getHeight())
            continue;
        const uint32_t* from = source.row(sourceY);
        uint32_t* to = target.row(y);
        for (int32_t x = pixels.left; x < pixels.right; ++x) {
            const int32_t sourceX = nearestSource(x, kt, ks, sourceOrigin.x);
            if (sourceX < 0 || sourceX >= source.getWidth())
                continue;
            to[x] = blend ? over(from[sourceX], to[x] | opaque) : from[sourceX];
        }
    }
}

}  // namespace gui::internal
