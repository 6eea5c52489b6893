// Writes an image as a Windows icon file (.ico) of one 256-colour image
// with a transparency mask, the form of tunerhost's icon resource 128.
#pragma once

#include <cairo.h>

#include <vector>

namespace host {

// The bytes of an .ico holding the ARGB32 image (at most 256 x 256) with an
// 8-bit colour table: pixels at least half opaque keep their colour, the
// others are transparent: set in the mask and black (entry 0) in the colour
// image, as Windows' drawing of an icon needs. An image of more than 255
// colours is reduced to its 255 most frequent ones (after rounding each
// channel to 5 bits), each pixel taking the nearest. Empty for an image of
// another format or size.
// The same image always gives the same bytes.
std::vector<unsigned char> EncodeIco256(cairo_surface_t* image);

}  // namespace host
