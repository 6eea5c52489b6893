// Text, the one kind of painting the kit leaves to the system's own
// renderer: cairo with fontconfig on Linux (SystemTextCairo.cpp), GDI on
// Windows (SystemTextGdi.cpp). Both draw straight into the PixelImage.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "gui/CColor.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CRect.hpp"
#include "gui/PixelImage.hpp"

namespace gui::internal {

struct FontRequest {
    const char* family;  // "Arial"; the system picks its stand-in when it lacks the face
    int32_t sizePixels;  // the height of the font's em, in frame pixels
    bool bold;
    bool italic;
};

// Draws text on one line of rect (frame coordinates of target) in color,
// antialiased in grey: left aligned text starts one pixel in from
// rect.left, right aligned text ends one pixel before rect.right, centred
// text is centred; the font's cell (ascent and descent) is centred
// vertically. Only pixels inside clip (already within rect) change.
void drawText(PixelImage& target, const CRect& clip, const FontRequest& font, const CColor& color,
              const char* text, const CRect& rect, CHoriTxtAlign align);

// The advance width of text in the font, in frame pixels, as drawn on
// target (whose scale the renderer's hinting follows).
int32_t measureText(PixelImage& target, const FontRequest& font, const char* text);

}  // namespace gui::internal
