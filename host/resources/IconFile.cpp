/*
 * Turns a cairo image into the bytes of an icon file in one pass over memory. The pixels are first
 * read into a plain list of colour and opacity, from which a palette is built. The headers, the
 * palette, the colour rows and the mask rows are then appended in the order the format fixes.
 * Sizes are computed before anything is written, because the directory entry at the front already
 * states how long the image after it is.
 */
#include "IconFile.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace host {
namespace {

// The 6-byte directory header and its one 16-byte entry, which is also the file offset where the
// image starts.
constexpr uint32_t kIconDirBytes = 6 + 16;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr size_t kPaletteEntries = 256;
// Index 0 is black, and every transparent pixel takes it: Windows draws an
// icon by AND-ing its mask into the background and XOR-ing the colour image
// over that, so a masked pixel of any colour but black would change the
// background instead of leaving it.
constexpr uint32_t kTransparentRgb = 0;
constexpr unsigned char kTransparentIndex = 0;

// Appends the low count bytes of value, lowest first: 0x0428 in 2 bytes becomes 28 04.
void PutLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

struct IconPixel {
    bool opaque;
    uint32_t rgb;
};

// The image's pixels, colours no longer premultiplied.
std::vector<IconPixel> PixelsOf(cairo_surface_t* image, int width, int height)
{
    std::vector<IconPixel> pixels;
    // Drawing still pending in cairo must reach the pixel memory before it is read directly.
    cairo_surface_flush(image);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        for (int x = 0; x < width; ++x) {
            uint32_t argb;
            std::memcpy(&argb, row + 4 * x, sizeof argb);
            const uint32_t alpha = argb >> 24;
            // This also catches alpha 0, so the division below never divides by zero.
            if (alpha < 128) {
                pixels.push_back(IconPixel{false, 0});
                continue;
            }
            uint32_t rgb = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t channel = (argb >> shift) & 0xFFu;
                // Undoes the premultiplication, rounding to nearest: channel 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. The cap stops a channel larger than its alpha from
                // spilling into the next one.
                rgb |= std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
            }
            pixels.push_back(IconPixel{true, rgb});
        }
    }
    return pixels;
}

uint32_t Rounded(uint32_t rgb)
{
    // Clears the low 3 bits of each channel, so 0xFF becomes 0xF8 and near-equal colours are
    // counted together.
    return rgb & 0xF8F8F8u;
}

// Black, then up to 255 colours: all of them when they fit, else the most
// frequent after rounding, frequency first and colour value on a tie.
std::vector<uint32_t> PaletteOf(const std::vector<IconPixel>& pixels)
{
    constexpr size_t kColourEntries = kPaletteEntries - 1;
    std::map<uint32_t, int> exact;
    for (const IconPixel& pixel : pixels) {
        if (pixel.opaque) {
            ++exact[pixel.rgb];
        }
    }
    std::vector<uint32_t> palette{kTransparentRgb};
    if (exact.size() <= kColourEntries) {
        for (const auto& entry : exact) {
            palette.push_back(entry.first);
        }
        return palette;
    }
    std::map<uint32_t, int> rounded;
    for (const auto& entry : exact) {
        rounded[Rounded(entry.first)] += entry.second;
    }
    std::vector<std::pair<int, uint32_t>> byFrequency;
    for (const auto& entry : rounded) {
        // The negated count makes an ascending sort put the most frequent colour first and the
        // lower colour value first on a tie.
        byFrequency.emplace_back(-entry.second, entry.first);
    }
    std::sort(byFrequency.begin(), byFrequency.end());
    for (size_t i = 0; i < byFrequency.size() && i < kColourEntries; ++i) {
        palette.push_back(byFrequency[i].second);
    }
    return palette;
}

// The sum of squared channel differences, at most 3 * 255 * 255 = 195075, which fits an int.
int Distance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu);
        sum += d * d;
    }
    return sum;
}

unsigned char NearestIndex(const std::vector<uint32_t>& palette, uint32_t rgb)
{
    size_t best = 0;
    for (size_t i = 1; i < palette.size(); ++i) {
        // A strict comparison keeps the lowest index on a tie, so black resolves to entry 0 and
        // not to the black padding at the palette's end.
        if (Distance(palette[i], rgb) < Distance(palette[best], rgb)) {
            best = i;
        }
    }
    return static_cast<unsigned char>(best);
}

}  // namespace

std::vector<unsigned char> EncodeIco256(cairo_surface_t* image)
{
    if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
        return {};
    }
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (width <= 0 || height <= 0 || width > 256 || height > 256) {
        return {};
    }
    const std::vector<IconPixel> pixels = PixelsOf(image, width, height);
    std::vector<uint32_t> palette = PaletteOf(pixels);
    // The header leaves its colour count at 0, which means a full table of 256 entries, so a short
    // palette is padded.
    palette.resize(kPaletteEntries, 0);

    // Rows of both bitmaps are padded to 4 bytes: a width of 33 takes 36 colour bytes and 8 mask
    // bytes.
    const uint32_t colourRowBytes = (uint32_t(width) + 3) / 4 * 4;
    const uint32_t maskRowBytes = (uint32_t(width) + 31) / 32 * 4;
    const uint32_t imageBytes =
        kInfoHeaderBytes + 4 * kPaletteEntries + (colourRowBytes + maskRowBytes) * uint32_t(height);
    std::vector<unsigned char> bytes;
    // ICONDIR and its one ICONDIRENTRY; 0 stands for 256 in the sizes.
    PutLittleEndian(bytes, 0, 2);
    PutLittleEndian(bytes, 1, 2);  // an icon
    PutLittleEndian(bytes, 1, 2);  // one image
    bytes.push_back(static_cast<unsigned char>(width & 0xFF));
    bytes.push_back(static_cast<unsigned char>(height & 0xFF));
    bytes.push_back(0);  // colours: 256
    bytes.push_back(0);
    PutLittleEndian(bytes, 1, 2);  // planes
    PutLittleEndian(bytes, 8, 2);  // bits per pixel
    PutLittleEndian(bytes, imageBytes, 4);
    PutLittleEndian(bytes, kIconDirBytes, 4);
    // The image: a BITMAPINFOHEADER of twice the height (colours, then mask).
    for (uint32_t value : {kInfoHeaderBytes, uint32_t(width), uint32_t(2 * height)}) {
        PutLittleEndian(bytes, value, 4);
    }
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 8, 2);
    for (int field = 0; field < 6; ++field) {
        PutLittleEndian(bytes, 0, 4);
    }
    for (uint32_t colour : palette) {
        PutLittleEndian(bytes, colour, 4);  // blue, green, red, 0
    }
    // Bitmap rows are stored bottom to top, here and in the mask.
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = bytes.size();
        // The fill already covers transparent pixels and row padding, so the loop writes opaque
        // pixels only.
        bytes.resize(start + colourRowBytes, kTransparentIndex);
        for (int x = 0; x < width; ++x) {
            const IconPixel& pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (pixel.opaque) {
                bytes[start + size_t(x)] = NearestIndex(palette, pixel.rgb);
            }
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = bytes.size();
        bytes.resize(start + maskRowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (!pixels[size_t(y) * size_t(width) + size_t(x)].opaque) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second
                // byte.
                bytes[start + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
    }
    return bytes;
}

}  // namespace host
