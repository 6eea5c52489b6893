/*
 * Encodes a cairo image as an uncompressed BMP with a colour table of 16 or 256 entries. The
 * colours are first collected in ascending order; that sorted list becomes the table, and each
 * pixel is then found in it by binary search. The same image therefore always gives the same
 * bytes. An empty result means failure: another bit depth, too many colours or an image without
 * pixels.
 */
#include "tuner/resources/generator/IndexedBmp.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tuner::art {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dpi

// Shifting out one byte at a time makes the file independent of the machine's own byte order.
void putLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Expects 4 bytes per pixel. The top byte, alpha or unused in cairo's 32-bit formats, is masked
// off so that it cannot split one colour into two.
uint32_t pixelAt(cairo_surface_t* image, int x, int y)
{
    uint32_t pixel;
    std::memcpy(&pixel,
                cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) +
                    4 * x,
                sizeof pixel);
    return pixel & 0x00FFFFFFu;
}

// Every colour of the image, in ascending order; empty when there are more
// than limit.
std::vector<uint32_t> coloursOf(cairo_surface_t* image, size_t limit)
{
    std::vector<uint32_t> colours;
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            const uint32_t pixel = pixelAt(image, x, y);
            // The search yields both the duplicate test and the insertion point that keeps the
            // list sorted, as putRow's search needs.
            const auto place = std::lower_bound(colours.begin(), colours.end(), pixel);
            if (place != colours.end() && *place == pixel)
                continue;
            // Reached only by a new colour, so an image with exactly limit colours still passes.
            if (colours.size() == limit)
                return {};
            colours.insert(place, pixel);
        }
    }
    return colours;
}

// One row of colour indices, packed high nibble first at 4 bits, padded
// with zeros to a multiple of 4 bytes.
void putRow(std::vector<unsigned char>& bytes, cairo_surface_t* image, int y,
            const std::vector<uint32_t>& colours, int bitsPerPixel, uint32_t rowBytes)
{
    const size_t start = bytes.size();
    // The zero fill provides the padding and is also needed by the |= below, which merges two
    // pixels into one byte.
    bytes.resize(start + rowBytes, 0);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
        // The colour is certain to be found, because the list was built from this same image.
        const auto index = static_cast<unsigned char>(
            std::lower_bound(colours.begin(), colours.end(), pixelAt(image, x, y)) -
            colours.begin());
        // At 4 bits, neighbouring pixels with indices 3 and 10 share the byte 0x3A.
        if (bitsPerPixel == 8)
            bytes[start + size_t(x)] = index;
        else
            bytes[start + size_t(x / 2)] |= x % 2 == 0 ? index << 4 : index;
    }
}

}  // namespace

std::vector<unsigned char> encodeIndexedBmp(cairo_surface_t* image, int bitsPerPixel)
{
    if (bitsPerPixel != 4 && bitsPerPixel != 8)
        return {};
    // Cairo requires a flush before the pixel data is read directly, or pending drawing could be
    // missed.
    cairo_surface_flush(image);
    const uint32_t tableEntries = 1u << bitsPerPixel;
    const std::vector<uint32_t> colours = coloursOf(image, tableEntries);
    if (colours.empty())
        return {};
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // Rounds the row up to whole 32-bit words: 221 pixels at 4 bits are 884 bits, which take 28
    // words or 112 bytes.
    const uint32_t rowBytes = (uint32_t(width) * uint32_t(bitsPerPixel) + 31) / 32 * 4;
    // At 4 bits this is 14 + 40 + 64 = 118, at 8 bits 1078.
    const uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * tableEntries;
    const uint32_t imageBytes = rowBytes * uint32_t(height);

    std::vector<unsigned char> bytes{'B', 'M'};
    putLittleEndian(bytes, pixelOffset + imageBytes, 4);
    putLittleEndian(bytes, 0, 4);  // reserved
    putLittleEndian(bytes, pixelOffset, 4);
    putLittleEndian(bytes, kInfoHeaderBytes, 4);
    putLittleEndian(bytes, uint32_t(width), 4);
    putLittleEndian(bytes, uint32_t(height), 4);  // positive: rows from the bottom
    putLittleEndian(bytes, 1, 2);                 // planes
    putLittleEndian(bytes, uint32_t(bitsPerPixel), 2);
    putLittleEndian(bytes, 0, 4);  // BI_RGB, no compression
    putLittleEndian(bytes, imageBytes, 4);
    putLittleEndian(bytes, kPixelsPerMetre, 4);
    putLittleEndian(bytes, kPixelsPerMetre, 4);
    putLittleEndian(bytes, 0, 4);  // colours used: the full table
    putLittleEndian(bytes, 0, 4);  // colours important: all
    // Unused entries are filled with black, since the pixel offset and the zero colour count both
    // assume a full table.
    for (uint32_t entry = 0; entry < tableEntries; ++entry) {
        const uint32_t colour = entry < colours.size() ? colours[entry] : 0;
        putLittleEndian(bytes, colour, 4);  // blue, green, red, 0
    }
    for (int y = height - 1; y >= 0; --y)
        putRow(bytes, image, y, colours, bitsPerPixel, rowBytes);
    return bytes;
}

}  // namespace tuner::art
