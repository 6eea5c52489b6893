// The table that cmake/EmbedFiles.cmake generates from the PNG files: the
// bytes of every bitmap, by resource number.
#pragma once

#include <cstddef>

namespace tuner::embedded {

struct EmbeddedBitmap {
    int resourceNumber;
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedBitmap kEmbeddedBitmaps[];
extern const std::size_t kEmbeddedBitmapCount;

}  // namespace tuner::embedded
