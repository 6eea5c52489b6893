// Text on Linux: cairo with fontconfig, drawing through a cairo image that
// shares the PixelImage's memory (both have cairo's RGB24/ARGB32 layout).
#include <cairo.h>

#include <cmath>

#include "gui/internal/SystemText.hpp"

namespace gui::internal {
namespace {

double channel(uint8_t value)
{
    return value / 255.0;
}

// A cairo context on target's pixels at target's scale, or null.
class CairoOnImage {
public:
    // The surface borrows the image's pixels without copying them, so this object must not outlive
    // target.
    explicit CairoOnImage(PixelImage& target)
    {
        surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(target.getPixels()),
            target.hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, target.getWidth(),
            target.getHeight(), target.getStride());
        // Lets callers draw in frame coordinates; cairo multiplies by the scale.
        cairo_surface_set_device_scale(surface, target.getScale(), target.getScale());
        cr = cairo_create(surface);
        // cairo_create never returns null, and a failed surface passes its error on to the
        // context, so this one test covers both. A null cr then tells callers to give up.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            cr = nullptr;
            return;
        }
        // Keeps the clip's edges hard, without partly covered pixels. Text is not affected, as its
        // smoothing comes from the font options.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~CairoOnImage()
    {
        if (cr != nullptr)
            cairo_destroy(cr);
        // Done with the memory, which stays the PixelImage's.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    CairoOnImage(const CairoOnImage&) = delete;
    CairoOnImage& operator=(const CairoOnImage&) = delete;

    cairo_t* get() const { return cr; }

private:
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// Drawing and measuring both come through here, so a measured width belongs to the same font and
// hinting that is drawn.
bool selectFont(cairo_t* cr, const FontRequest& font)
{
    cairo_select_font_face(cr, font.family,
                           font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Given in frame pixels: size 12 on an image of scale 2 is rendered 24 device pixels high.
    cairo_set_font_size(cr, font.sizePixels);
    // Fixed options, so text looks the same whatever the desktop's settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    // The context keeps its own copy, so the options can be destroyed right after.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

void drawText(PixelImage& target, const CRect& clip, const FontRequest& font, const CColor& color,
              const char* text, const CRect& rect, CHoriTxtAlign align)
{
    CairoOnImage context(target);
    cairo_t* cr = context.get();
    if (cr == nullptr || !selectFont(cr, font))
        return;
    // The clip must be set before the text is shown, since it limits only later drawing.
    cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cr);

    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);

    // With rect from 10 to 110 and an advance of 40, left aligned text starts at 11, centred at 40
    // and right aligned at 69.
    double x = rect.left + 1;
    if (align == kCenterText)
        x = rect.left + (rect.width() - extents.x_advance) / 2.0;
    else if (align == kRightText)
        x = rect.right - 1 - extents.x_advance;
    // Half the spare height goes above the cell, then the ascent leads down to the baseline:
    // height 20, ascent 11 and descent 3 put it 3 + 11 = 14 below rect.top.
    const double baseline = rect.top +
                            (rect.height() - (fontExtents.ascent + fontExtents.descent)) / 2.0 +
                            fontExtents.ascent;

    cairo_set_source_rgba(cr, channel(color.red), channel(color.green), channel(color.blue),
                          channel(color.alpha));
    // Rounded to whole frame pixels, so at scale 2 the text starts on an even device pixel.
    cairo_move_to(cr, std::round(x), std::round(baseline));
    cairo_show_text(cr, text);
}

int32_t measureText(PixelImage& target, const FontRequest& font, const char* text)
{
    CairoOnImage context(target);
    cairo_t* cr = context.get();
    if (cr == nullptr || !selectFont(cr, font))
        return 0;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The advance, unlike the inked width, counts leading and trailing spaces.
    return int32_t(std::lround(extents.x_advance));
}

}  // namespace gui::internal
