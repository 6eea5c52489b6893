#include "gui/CBitmap.hpp"

#include <cstring>

#include "gui/CColor.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/ModuleResources.hpp"

namespace gui {
namespace {

struct PngReader {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t position;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->size - reader->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

constexpr uint32_t kOpaqueMask = 0xFF000000u;

uint32_t rgbOf(const CColor& color)
{
    return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | uint32_t(color.blue);
}

}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId)
{
    const ResourceBytes png = findBitmapResource(resourceId);
    decode(png.data, png.size);
}

CBitmap::CBitmap(const unsigned char* pngBytes, std::size_t size)
{
    decode(pngBytes, size);
}

CBitmap::~CBitmap()
{
    if (maskedImage != nullptr)
        cairo_surface_destroy(maskedImage);
    if (image != nullptr)
        cairo_surface_destroy(image);
}

void CBitmap::decode(const unsigned char* pngBytes, std::size_t size)
{
    if (pngBytes == nullptr || size == 0)
        return;
    PngReader reader{pngBytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return;
    }
    image = decoded;
    width = cairo_image_surface_get_width(decoded);
    height = cairo_image_surface_get_height(decoded);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context != nullptr && image != nullptr)
        context->paintSurface(image, rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context != nullptr && makeMaskedImage())
        context->paintSurface(maskedImage, rect, offset, true);
}

// An ARGB copy of the image in which the transparent colour has alpha 0.
bool CBitmap::makeMaskedImage()
{
    if (maskedImage != nullptr)
        return true;
    if (image == nullptr)
        return false;
    cairo_surface_t* masked = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(masked) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(masked);
        return false;
    }
    cairo_surface_flush(image);
    cairo_surface_flush(masked);
    const bool hasAlpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
    const uint32_t transparentRgb = rgbOf(kTransparentCColor);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* sourceRow =
            cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        unsigned char* targetRow =
            cairo_image_surface_get_data(masked) + y * cairo_image_surface_get_stride(masked);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, sourceRow + 4 * x, sizeof pixel);
            if (!hasAlpha)
                pixel |= kOpaqueMask;
            if ((pixel & ~kOpaqueMask) == transparentRgb && (pixel & kOpaqueMask) == kOpaqueMask)
                pixel = 0;
            std::memcpy(targetRow + 4 * x, &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(masked);
    maskedImage = masked;
    return true;
}

}  // namespace gui
