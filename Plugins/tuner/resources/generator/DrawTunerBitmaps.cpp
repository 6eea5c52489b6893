// Writes the tuner editor's bitmaps as PNG and as BMP files into a folder:
//
//   tuner-draw-bitmaps OUTPUT_FOLDER
//
// The files in Plugins/tuner/resources/images are this program's output
// and are committed; the Linux build embeds the PNGs, the Windows build
// takes the BMPs as BITMAP resources, and neither runs this program. Only
// the critical chunks (IHDR, PLTE, IDAT, IEND) of a PNG are written, so the
// files carry no time stamps or other metadata and drawing them again gives
// the same bytes with the same zlib; a BMP has no metadata to begin with.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tuner/resources/generator/IndexedBmp.hpp"
#include "tuner/resources/generator/TunerBitmapArt.hpp"

namespace {

cairo_status_t appendToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    auto* buffer = static_cast<std::vector<unsigned char>*>(closure);
    buffer->insert(buffer->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

uint32_t readBigEndian32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Keeps the 8-byte signature and every critical chunk (its type starts with
// an upper-case letter); drops ancillary ones. Answers an empty buffer when
// the input is not a well-formed chunk sequence.
std::vector<unsigned char> keepCriticalChunks(const std::vector<unsigned char>& png)
{
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kChunkOverheadBytes = 12;  // length, type, CRC
    if (png.size() < kSignatureBytes)
        return {};
    std::vector<unsigned char> stripped(png.begin(), png.begin() + kSignatureBytes);
    size_t position = kSignatureBytes;
    while (position + kChunkOverheadBytes <= png.size()) {
        const size_t chunkBytes = kChunkOverheadBytes + readBigEndian32(&png[position]);
        if (chunkBytes > png.size() - position)
            return {};
        const unsigned char typeFirstLetter = png[position + 4];
        if (typeFirstLetter >= 'A' && typeFirstLetter <= 'Z')
            stripped.insert(stripped.end(), png.begin() + position,
                            png.begin() + position + chunkBytes);
        position += chunkBytes;
    }
    if (position != png.size())
        return {};
    return stripped;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool writeBitmap(int bitmapNumber, const std::string& folder)
{
    cairo_surface_t* surface = tuner::art::drawBitmap(bitmapNumber);
    if (surface == nullptr) {
        std::fprintf(stderr, "Cannot draw bitmap %d\n", bitmapNumber);
        return false;
    }
    std::vector<unsigned char> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToBuffer, &png);
    const std::vector<unsigned char> bmp =
        tuner::art::encodeIndexedBmp(surface, tuner::art::bitmapColourBits(bitmapNumber));
    cairo_surface_destroy(surface);
    const std::vector<unsigned char> stripped = keepCriticalChunks(png);
    if (status != CAIRO_STATUS_SUCCESS || stripped.empty()) {
        std::fprintf(stderr, "Cannot encode bitmap %d as PNG\n", bitmapNumber);
        return false;
    }
    if (bmp.empty()) {
        std::fprintf(stderr, "Cannot encode bitmap %d as BMP: too many colours\n", bitmapNumber);
        return false;
    }
    bool written = true;
    for (const auto& [name, bytes] :
         {std::pair(tuner::art::bitmapFileName(bitmapNumber), &stripped),
          std::pair(tuner::art::bitmapBmpFileName(bitmapNumber), &bmp)}) {
        const std::string path = folder + "/" + name;
        if (!writeFile(path, *bytes)) {
            std::fprintf(stderr, "Cannot write '%s'\n", path.c_str());
            written = false;
        }
    }
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: tuner-draw-bitmaps OUTPUT_FOLDER\n");
        return 2;
    }
    bool allWritten = true;
    for (int bitmapNumber : tuner::art::kBitmapNumbers)
        allWritten = writeBitmap(bitmapNumber, argv[1]) && allWritten;
    return allWritten ? 0 : 1;
}
