/*
 * Checks that the pixels an icon's mask marks transparent are black in its colour data. Images
 * come as blocks of bytes, either cut from an .ico file or, on Windows, copied from a module's
 * icon resources. The checker parses each block into a mask summary, turns that into a line of
 * text and combines the verdicts. Nothing is shared between calls; problems travel as text in the
 * result.
 */
#include "tests/support/IconImages.hpp"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace testsupport {
namespace {

// Works from the last byte down, so 28 00 00 00 (hex) gives 40. It does no bounds check: callers
// compare sizes first.
uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

constexpr size_t kInfoHeaderBytes = 40;

// Starts from a fresh result, so a failure midway through the pixels drops the counts gathered so
// far.
IconImageMask Unreadable(std::string problem)
{
    IconImageMask mask;
    mask.problem = std::move(problem);
    return mask;
}

}  // namespace

IconImageMask ReadIconImageMask(const unsigned char* bytes, size_t size)
{
    // Tested before the header, or a PNG would be reported as a missing BITMAPINFOHEADER.
    if (size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') {
        return Unreadable("a PNG image: it carries no mask");
    }
    if (size < kInfoHeaderBytes || LittleEndian(bytes, 4) != kInfoHeaderBytes) {
        return Unreadable("no BITMAPINFOHEADER");
    }
    IconImageMask mask;
    // Read as signed, so a negative size fails the range check below instead of becoming a huge
    // one.
    mask.width = int(int32_t(LittleEndian(bytes + 4, 4)));
    // The height counts the colour image and the mask below it.
    mask.height = int(int32_t(LittleEndian(bytes + 8, 4))) / 2;
    mask.bitsPerPixel = int(LittleEndian(bytes + 14, 2));
    const uint32_t compression = LittleEndian(bytes + 16, 4);
    const uint32_t coloursUsed = LittleEndian(bytes + 32, 4);
    const int bits = mask.bitsPerPixel;
    if (compression != 0 || mask.width <= 0 || mask.width > 256 || mask.height <= 0 ||
        mask.height > 256 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return Unreadable("not an uncompressed image of 1 to 256 pixels a side in 1, 4, 8, 24 or "
                          "32 bits");
    }
    // Zero colours used means a full table, 16 entries at 4 bits. Above 8 bits pixels hold their
    // colour directly and the field is ignored.
    const size_t tableEntries = bits > 8 ? 0 : coloursUsed != 0 ? coloursUsed : size_t(1) << bits;
    // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, hence 12 bytes, and their mask
    // row takes 4.
    const size_t colourRowBytes = (size_t(mask.width) * size_t(bits) + 31) / 32 * 4;
    const size_t maskRowBytes = (size_t(mask.width) + 31) / 32 * 4;
    const size_t tableStart = kInfoHeaderBytes;
    const size_t colourStart = tableStart + 4 * tableEntries;
    const size_t maskStart = colourStart + colourRowBytes * size_t(mask.height);
    // The loop below reads both bitmaps without further size checks and relies on this one.
    if (maskStart + maskRowBytes * size_t(mask.height) > size) {
        return Unreadable("shorter than its header says");
    }
    mask.readable = true;
    // Rows are stored bottom-up; y counts from the top.
    for (int y = 0; y < mask.height; ++y) {
        const size_t row = size_t(mask.height - 1 - y);
        const unsigned char* colourRow = bytes + colourStart + row * colourRowBytes;
        const unsigned char* maskRow = bytes + maskStart + row * maskRowBytes;
        for (int x = 0; x < mask.width; ++x) {
            // The leftmost pixel is the top bit: x = 10 tests 0x20 in byte 1. A clear bit means an
            // opaque pixel, whose colour may be anything.
            if ((maskRow[x / 8] & (0x80 >> (x % 8))) == 0) {
                continue;
            }
            ++mask.maskedPixels;
            const unsigned char* bgr = nullptr;
            if (bits > 8) {
                bgr = colourRow + size_t(x) * size_t(bits / 8);
            } else {
                // Leftmost pixels sit in the high bits: at 4 bits, x = 2 shifts byte 1 by 4 and x
                // = 3 shifts it by 0.
                const int shift = 8 - bits - (x * bits) % 8;
                const size_t index =
                    (colourRow[size_t(x) * size_t(bits) / 8] >> shift) & ((1u << bits) - 1);
                // A table may be shorter than the bit depth allows: with 10 entries at 4 bits,
                // index 12 has no colour.
                if (index >= tableEntries) {
                    return Unreadable("a pixel indexes past the colour table");
                }
                bgr = bytes + tableStart + 4 * index;
            }
            // Drawing by mask XORs the colour onto the background kept there, so anything but
            // black would show. A fourth byte is not looked at.
            if (bgr[0] != 0 || bgr[1] != 0 || bgr[2] != 0) {
                if (mask.maskedNotBlack++ == 0) {
                    mask.firstNotBlack = std::to_string(x) + "," + std::to_string(y) + " = (" +
                                         std::to_string(bgr[2]) + "," + std::to_string(bgr[1]) +
                                         "," + std::to_string(bgr[0]) + ")";
                }
            }
        }
    }
    return mask;
}

// All or nothing: one bad entry yields an empty list, which CheckIconImages fails.
std::vector<std::vector<unsigned char>> ImagesOfIcoFile(const std::vector<unsigned char>& file)
{
    constexpr size_t kDirBytes = 6;
    constexpr size_t kEntryBytes = 16;
    if (file.size() < kDirBytes || LittleEndian(file.data(), 2) != 0 ||
        LittleEndian(file.data() + 2, 2) != 1) {
        return {};
    }
    const size_t count = LittleEndian(file.data() + 4, 2);
    if (file.size() < kDirBytes + count * kEntryBytes) {
        return {};
    }
    std::vector<std::vector<unsigned char>> images;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = file.data() + kDirBytes + i * kEntryBytes;
        const size_t bytes = LittleEndian(entry + 8, 4);
        const size_t offset = LittleEndian(entry + 12, 4);
        // Subtracting after the offset test avoids a sum that could wrap around.
        if (offset > file.size() || bytes > file.size() - offset) {
            return {};
        }
        images.emplace_back(file.begin() + long(offset), file.begin() + long(offset + bytes));
    }
    return images;
}

std::string Describe(const IconImageMask& mask)
{
    if (!mask.readable) {
        return mask.problem;
    }
    std::string text = std::to_string(mask.width) + "x" + std::to_string(mask.height) + ", " +
                       std::to_string(mask.bitsPerPixel) +
                       " bits: " + std::to_string(mask.maskedNotBlack) + " of " +
                       std::to_string(mask.maskedPixels) + " masked pixels not black";
    if (mask.maskedNotBlack > 0) {
        text += ", the first " + mask.firstNotBlack;
    }
    return text;
}

IconImagesCheck CheckIconImages(const std::vector<std::vector<unsigned char>>& images)
{
    IconImagesCheck check;
    check.passed = !images.empty();
    if (images.empty()) {
        check.text = "no icon images\n";
    }
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImageMask mask = ReadIconImageMask(images[i].data(), images[i].size());
        check.text += "image " + std::to_string(i + 1) + ": " + Describe(mask) + "\n";
        // An unreadable image fails too, and the loop carries on so that the text covers every
        // image.
        check.passed = check.passed && mask.readable && mask.maskedNotBlack == 0;
    }
    return check;
}

#if defined(_WIN32)
std::vector<std::vector<unsigned char>> IconResourcesOf(const std::string& file)
{
    std::vector<std::vector<unsigned char>> images;
    // Loaded as data, so none of the module's code runs.
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return images;
    }
    EnumResourceNamesA(
        module, MAKEINTRESOURCEA(3) /* RT_ICON, in its ANSI form */,
        [](HMODULE source, LPCSTR type, LPSTR name, LONG_PTR found) -> BOOL {
            HRSRC resource = FindResourceA(source, name, type);
            HGLOBAL loaded = resource != nullptr ? LoadResource(source, resource) : nullptr;
            const auto* bytes = static_cast<const unsigned char*>(
                loaded != nullptr ? LockResource(loaded) : nullptr);
            if (bytes != nullptr) {
                // Copied here because the resource bytes belong to the module, which is released
                // before returning.
                reinterpret_cast<std::vector<std::vector<unsigned char>>*>(found)->emplace_back(
                    bytes, bytes + SizeofResource(source, resource));
            }
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&images));
    FreeLibrary(module);
    return images;
}
#endif

}  // namespace testsupport
