// Draws the tuner editor's bitmaps pixel by pixel: the window background
// (17000), the needle scale (17002) and the level meter's lit and unlit LED
// strips (17003, 17004). Every pixel is set explicitly, the scale's labels
// from a small hand-made bitmap font, so the images do not depend on the
// fonts or the antialiasing of the machine that draws them.
//
// Used by the program that writes the committed image files (PNG for the
// Linux build, BMP for the Windows one) and by the test that checks those
// files still match the drawing.
#pragma once

#include <cairo.h>

#include "tuner/resources/TunerResources.hpp"

namespace tuner::art {

// The bitmap numbers drawn here, in drawing order.
inline constexpr int kBitmapNumbers[] = {kBackgroundBitmap, kScaleBitmap, kLitLedsBitmap,
                                         kUnlitLedsBitmap};

// Answers a new RGB24 image surface with the bitmap, or null for a number
// that names no bitmap (or when cairo cannot allocate). The caller destroys it.
cairo_surface_t* drawBitmap(int bitmapNumber);

// The file name of the bitmap's PNG, e.g. "17002-scale.png"; null for an
// unknown number.
const char* bitmapFileName(int bitmapNumber);

// The file name of the bitmap's BMP, e.g. "17002-scale.bmp", and its bits
// per pixel (4: 16 colours, 8: 256 colours); null and 0 for an unknown
// number.
const char* bitmapBmpFileName(int bitmapNumber);
int bitmapColourBits(int bitmapNumber);

}  // namespace tuner::art
