// The tuner plug-in's bitmaps, reached by resource number: on Linux
// compiled in as PNG bytes, which the module hands to the window kit
// through the lookup it supplies (ModuleBitmaps.cpp); on Windows BITMAP
// resources of the module (TunerBitmaps.rc.in), which the kit loads itself.
// Either way the kit loads them by number (gui::CBitmap).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tuner {

// The editor's bitmaps. 17001 is not used.
enum BitmapResource : int32_t {
    kBackgroundBitmap = 17000,  // 240 x 113, the window background, editor grey
    kScaleBitmap = 17002,       // 221 x 60, the needle scale
    kLitLedsBitmap = 17003,     // 100 x 8, 20 lit LEDs
    kUnlitLedsBitmap = 17004,   // 100 x 8, the unlit LED strip (black)
};

#if !defined(_WIN32)
// The bytes of one PNG file; they live as long as the module.
struct BitmapBytes {
    const unsigned char* data;
    std::size_t size;
};

// Answers the PNG bytes of a bitmap, or {nullptr, 0} for a number that
// names none.
BitmapBytes findBitmapBytes(int32_t resourceNumber);
#endif

}  // namespace tuner
