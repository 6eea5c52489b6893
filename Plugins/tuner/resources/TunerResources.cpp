/*
 * Finds an embedded PNG by scanning the table for its number; the result points into that table's
 * data, so callers must not free it.
 */
#include "tuner/resources/TunerResources.hpp"

#include "tuner/resources/internal/EmbeddedBitmaps.hpp"

namespace tuner {

BitmapBytes findBitmapBytes(int32_t resourceNumber)
{
    for (std::size_t i = 0; i < embedded::kEmbeddedBitmapCount; ++i) {
        const embedded::EmbeddedBitmap& bitmap = embedded::kEmbeddedBitmaps[i];
        if (bitmap.resourceNumber == resourceNumber)
            return {bitmap.bytes, bitmap.size};
    }
    return {nullptr, 0};
}

}  // namespace tuner
