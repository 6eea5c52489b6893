// The kit's own painting on PixelImages: filling, and copying pixels from
// one image to another. Written once for every platform, so that what the
// kit paints is the same pixels on each; only text is left to the system
// (SystemText.hpp).
//
// Areas are in frame coordinates of the target (its scale maps them to
// device pixels) and must already be clipped to what may be painted; the
// functions keep to the images' bounds.
#pragma once

#include "gui/CColor.hpp"
#include "gui/CRect.hpp"
#include "gui/PixelImage.hpp"

namespace gui::internal {

// Paints every device pixel of area in color; a colour with alpha below 255
// is laid over what is there.
void fillArea(PixelImage& target, const CRect& area, const CColor& color);

// Paints area of target with the pixels of source placed with its top-left
// corner at sourceOrigin (frame coordinates of target). Each device pixel of
// target takes the source pixel nearest to its centre, so a source of a
// smaller scale is enlarged by repeating its pixels and one of the same
// scale is copied 1:1. blend: source has alpha, which is laid over the
// target (pixels of alpha 0 leave it as it is); otherwise source pixels
// replace the target's.
void copyPixels(PixelImage& target, const CRect& area, const PixelImage& source,
                const CPoint& sourceOrigin, bool blend);

}  // namespace gui::internal
