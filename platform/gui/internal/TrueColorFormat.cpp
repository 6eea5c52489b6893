/*
 * Turns a visual's three channel masks into lookup tables, so that converting a pixel is three
 * table reads joined with OR. forVisual is the gate: it refuses layouts that the tables or the
 * byte loop in convertRow could not express, and the other methods rely on its checks.
 * chooseVisual puts its candidates through the same gate, so a visual it answers can be converted
 * in either byte order.
 */
#include "gui/internal/TrueColorFormat.hpp"

#include <atomic>

namespace gui::internal {
namespace {

struct ChannelLayout {
    int32_t shift = 0;
    int32_t bits = 0;
};

// The position and width of a mask that is one run of bits; bits is 0 for
// an empty mask or one with gaps.
ChannelLayout layoutOf(uint32_t mask)
{
    ChannelLayout layout;
    // An empty mask has to leave here, because the loop below would shift zero for ever in search
    // of a set bit. For 0xF800 the two loops give shift 11 and bits 5.
    if (mask == 0)
        return layout;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++layout.shift;
    }
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++layout.bits;
    }
    if (mask != 0)
        layout.bits = 0;  // a second run: not a channel
    return layout;
}

// The 8-bit value v as the nearest of the 2^bits levels, at its place in
// the pixel.
void fillLevels(uint32_t (&levels)[256], ChannelLayout layout)
{
    // forVisual admits 1 to 16 bits, so the shift is defined and v * maximum + 127 fits in 32
    // bits. Adding 127 rounds to the nearest level: with 5 bits, 128 gives (3968 + 127) / 255 =
    // 16.
    const uint32_t maximum = (1u << layout.bits) - 1u;
    for (uint32_t v = 0; v < 256; ++v)
        levels[v] = (v * maximum + 127u) / 255u << layout.shift;
}

bool supportedBitsPerPixel(int32_t bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int32_t colourBits(const VisualDescription& visual)
{
    return layoutOf(visual.redMask).bits + layoutOf(visual.greenMask).bits +
           layoutOf(visual.blueMask).bits;
}

}  // namespace

std::optional<TrueColorFormat> TrueColorFormat::forVisual(const VisualDescription& visual,
                                                          bool msbFirst)
{
    const ChannelLayout red = layoutOf(visual.redMask);
    const ChannelLayout green = layoutOf(visual.greenMask);
    const ChannelLayout blue = layoutOf(visual.blueMask);
    const uint32_t allMasks = visual.redMask | visual.greenMask | visual.blueMask;
    const bool masksOverlap = (visual.redMask & visual.greenMask) != 0 ||
                              (visual.redMask & visual.blueMask) != 0 ||
                              (visual.greenMask & visual.blueMask) != 0;
    if (!visual.trueColor || red.bits == 0 || green.bits == 0 || blue.bits == 0 || red.bits > 16 ||
        green.bits > 16 || blue.bits > 16 || masksOverlap ||
        !supportedBitsPerPixel(visual.bitsPerPixel) || visual.scanlinePad % 8 != 0 ||
        visual.scanlinePad == 0)
        return std::nullopt;
    // At 32 bits per pixel every mask fits, and shifting a 32-bit value by 32 would be undefined,
    // so only narrower pixels are tested.
    if (visual.bitsPerPixel < 32 && (allMasks >> visual.bitsPerPixel) != 0)
        return std::nullopt;

    TrueColorFormat format;
    fillLevels(format.redLevels, red);
    fillLevels(format.greenLevels, green);
    fillLevels(format.blueLevels, blue);
    format.bytesPerPixel = visual.bitsPerPixel / 8;
    format.scanlinePadBytes = visual.scanlinePad / 8;
    format.msbFirst = msbFirst;
    return format;
}

uint32_t TrueColorFormat::pixelFor(const CColor& color) const
{
    return redLevels[color.red] | greenLevels[color.green] | blueLevels[color.blue];
}

size_t TrueColorFormat::rowBytes(int32_t width) const
{
    const size_t bytes = size_t(width) * size_t(bytesPerPixel);
    const size_t pad = size_t(scanlinePadBytes);
    // Rounds up to whole pad units: 3 pixels of 3 bytes with a 4-byte pad take (9 + 3) / 4 * 4 =
    // 12 bytes. A pad of 0 would divide by zero; forVisual has refused it.
    return (bytes + pad - 1) / pad * pad;
}

void TrueColorFormat::convertRow(const uint32_t* rgb24, int32_t width, uint8_t* target) const
{
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t source = rgb24[x];
        const uint32_t pixel = redLevels[(source >> 16) & 0xFF] |
                               greenLevels[(source >> 8) & 0xFF] | blueLevels[source & 0xFF];
        uint8_t* bytes = target + size_t(x) * size_t(bytesPerPixel);
        for (int32_t i = 0; i < bytesPerPixel; ++i) {
            // Shifting the value keeps the result independent of this machine's own byte order:
            // 0xF800 in two bytes is stored as F8 00 with msbFirst and as 00 F8 without.
            const int32_t shift = 8 * (msbFirst ? bytesPerPixel - 1 - i : i);
            bytes[i] = uint8_t(pixel >> shift);
        }
    }
}

// The answer points into visuals, so it holds only while that vector exists unchanged.
const VisualDescription* chooseVisual(const std::vector<VisualDescription>& visuals,
                                      uint32_t rootVisualId)
{
    const VisualDescription* best = nullptr;
    for (const VisualDescription& visual : visuals) {
        if (!TrueColorFormat::forVisual(visual, false))
            continue;
        if (visual.id == rootVisualId)
            return &visual;
        if (best == nullptr || colourBits(visual) > colourBits(*best) ||
            (colourBits(visual) == colourBits(*best) && visual.depth < best->depth))
            best = &visual;
    }
    return best;
}

void reportNoTrueColorVisual(std::FILE* stream, const char* displayName, int screenNumber)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    std::fprintf(stream,
                 "Editor window not shown: screen %d of X display %s has no TrueColor visual\n",
                 screenNumber, displayName != nullptr ? displayName : "(unnamed)");
}

}  // namespace gui::internal
