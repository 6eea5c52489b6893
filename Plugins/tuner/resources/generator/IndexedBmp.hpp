// Writes an image as a Windows BMP file with a colour table, the form in
// which a Windows module carries its bitmaps (BITMAP resources): 4 bits per
// pixel for a 16-colour image, 8 for a 256-colour one.
#pragma once

#include <cairo.h>

#include <vector>

namespace tuner::art {

// The bytes of a BMP file (file header, BITMAPINFOHEADER, a full colour
// table sorted by colour, rows from the bottom, each padded to 4 bytes)
// holding the pixels of an RGB24 image at bitsPerPixel (4 or 8). Empty
// when the image has more colours than that depth holds, or another depth
// is asked for. The same image always gives the same bytes.
std::vector<unsigned char> encodeIndexedBmp(cairo_surface_t* image, int bitsPerPixel);

}  // namespace tuner::art
