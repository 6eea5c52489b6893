// Bitmaps on Linux: the module's PNG files, decoded with cairo.
#include <cairo.h>

#include <cstring>

#include "gui/ModuleResources.hpp"
#include "gui/internal/SystemBitmaps.hpp"

namespace gui::internal {
namespace {

// Read cursor over the caller's PNG bytes, which it borrows; position never exceeds size.
struct PngReader {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t position;
};

// Called by cairo for each run of bytes it wants; it delivers the whole length or fails, and the
// cursor carries on from the previous call.
cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // Comparing with the remainder avoids the overflow that position + length could have.
    if (length > reader->size - reader->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// The pixels of a cairo image (RGB24 or premultiplied ARGB32), copied.
std::unique_ptr<PixelImage> copyOf(cairo_surface_t* decoded)
{
    const int width = cairo_image_surface_get_width(decoded);
    const int height = cairo_image_surface_get_height(decoded);
    const bool hasAlpha = cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32;
    std::unique_ptr<PixelImage> image = PixelImage::create(width, height, 1, hasAlpha);
    if (image == nullptr)
        return nullptr;
    // Cairo asks for a flush before its pixel memory is read directly.
    cairo_surface_flush(decoded);
    const unsigned char* data = cairo_image_surface_get_data(decoded);
    const int stride = cairo_image_surface_get_stride(decoded);
    // Copied row by row, because cairo's stride may be longer than the unpadded rows of a
    // PixelImage.
    for (int y = 0; y < height; ++y)
        std::memcpy(image->row(y), data + y * stride, size_t(width) * 4);
    return image;
}

}  // namespace

std::unique_ptr<PixelImage> decodePng(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    PngReader reader{bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    std::unique_ptr<PixelImage> image;
    // On failure cairo returns a surface in an error state, not null, so the status decides and
    // the surface is destroyed on both paths.
    if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS) {
        // copyOf takes four bytes per pixel with colour in 0xAARRGGBB order; an image decoded to
        // another format gives null.
        const cairo_format_t format = cairo_image_surface_get_format(decoded);
        if (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32)
            image = copyOf(decoded);
    }
    cairo_surface_destroy(decoded);
    return image;
}

std::unique_ptr<PixelImage> loadBitmapResource(int32_t resourceId)
{
    // An unknown number arrives as null bytes of size 0, which decodePng turns into null.
    const ResourceBytes png = findBitmapResource(resourceId);
    return decodePng(png.data, png.size);
}

}  // namespace gui::internal
