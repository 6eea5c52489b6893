/*
 * Takes a decoded image, from a resource number or PNG bytes, and paints it through a draw
 * context. Plain drawing uses the image as it is; transparent drawing uses a second copy with
 * alpha, built on the first such call and kept from then on. When decoding gave nothing, both
 * kinds of drawing do nothing.
 */
#include "gui/CBitmap.hpp"

#include "gui/CColor.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/internal/SystemBitmaps.hpp"

namespace gui {
namespace {

constexpr uint32_t kOpaqueMask = 0xFF000000u;

uint32_t rgbOf(const CColor& color)
{
    return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | uint32_t(color.blue);
}

}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId)
{
    takeImage(internal::loadBitmapResource(resourceId));
}

#if !defined(_WIN32)
CBitmap::CBitmap(const unsigned char* pngBytes, std::size_t size)
{
    takeImage(internal::decodePng(pngBytes, size));
}
#endif

CBitmap::~CBitmap() = default;

void CBitmap::takeImage(std::unique_ptr<PixelImage> decoded)
{
    if (decoded == nullptr)
        return;
    image = std::move(decoded);
    width = image->getWidth();
    height = image->getHeight();
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context != nullptr && image != nullptr)
        context->paintImage(image.get(), rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context != nullptr && makeMaskedImage())
        context->paintImage(maskedImage.get(), rect, offset, true);
}

// A copy of the image with alpha in which the transparent colour has alpha 0.
bool CBitmap::makeMaskedImage()
{
    if (maskedImage != nullptr)
        return true;
    if (image == nullptr)
        return false;
    std::unique_ptr<PixelImage> masked = PixelImage::create(width, height, 1, true);
    // maskedImage stays null here, so the next transparent drawing tries again.
    if (masked == nullptr)
        return false;
    const bool hasAlpha = image->hasAlpha();
    const uint32_t transparentRgb = rgbOf(kTransparentCColor);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* sourceRow = image->row(y);
        uint32_t* targetRow = masked->row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = sourceRow[x];
            // Without an alpha channel the top byte is not relied on: it is set to 255, so the
            // test below can match and the other pixels count as opaque.
            if (!hasAlpha)
                pixel |= kOpaqueMask;
            // Only fully opaque magenta is removed: 0xFFFF00FF becomes 0, while 0x80FF00FF stays
            // as it is.
            if ((pixel & ~kOpaqueMask) == transparentRgb && (pixel & kOpaqueMask) == kOpaqueMask)
                pixel = 0;
            targetRow[x] = pixel;
        }
    }
    maskedImage = std::move(masked);
    return true;
}

}  // namespace gui
