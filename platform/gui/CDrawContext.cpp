#include "gui/CDrawContext.hpp"

#include <cmath>

#include "gui/CFrame.hpp"

namespace gui {
namespace {

struct StandardFont {
    const char* family;
    int32_t sizePixels;
};

// Indexed by CFont.
constexpr StandardFont kStandardFonts[] = {
    {"Arial", 12},   // kSystemFont
    {"Arial", 18},   // kNormalFontVeryBig
    {"Arial", 14},   // kNormalFontBig
    {"Arial", 12},   // kNormalFont
    {"Arial", 11},   // kNormalFontSmall
    {"Arial", 10},   // kNormalFontSmaller
    {"Arial", 9},    // kNormalFontVerySmall
    {"Symbol", 13},  // kSymbolFont
};

const StandardFont& standardFont(CFont font)
{
    const int index = int(font);
    if (index < 0 || index >= int(sizeof kStandardFonts / sizeof kStandardFonts[0]))
        return kStandardFonts[kSystemFont];
    return kStandardFonts[index];
}

double channel(uint8_t value)
{
    return value / 255.0;
}

// The size of an image in the coordinates it is drawn and read in: its
// pixels divided by its device scale (a frame's back buffer and its
// offscreens have the frame's scale, bitmaps 1).
CRect logicalBounds(cairo_surface_t* surface)
{
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    return CRect(0, 0, int32_t(cairo_image_surface_get_width(surface) / scaleX),
                 int32_t(cairo_image_surface_get_height(surface) / scaleY));
}

}  // namespace

CDrawContext::CDrawContext(CFrame* frame) : frame(frame)
{
    setUp(frame != nullptr ? frame->getBackBuffer() : nullptr);
    presentsToFrame = isValid();
}

CDrawContext::CDrawContext(CFrame* frame, cairo_surface_t* target) : frame(frame)
{
    setUp(target);
}

CDrawContext::~CDrawContext()
{
    if (cr != nullptr)
        cairo_destroy(cr);
    if (presentsToFrame && !paintedArea.isEmpty())
        frame->present(paintedArea);
}

void CDrawContext::setUp(cairo_surface_t* surface)
{
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        return;
    }
    target = surface;
    cr = context;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    bounds = logicalBounds(surface);
    clipRect = bounds;
}

void CDrawContext::notePainted(const CRect& area)
{
    paintedArea = paintedArea.united(area.intersection(clipRect));
}

void CDrawContext::setSourceColor(const CColor& color)
{
    cairo_set_source_rgba(cr, channel(color.red), channel(color.green), channel(color.blue),
                          channel(color.alpha));
}

void CDrawContext::fillPixels(const CRect& rect, const CColor& color)
{
    if (cr == nullptr || rect.isEmpty())
        return;
    setSourceColor(color);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
    notePainted(rect);
}

void CDrawContext::lineTo(const CPoint& point)
{
    const CPoint from = penPosition;
    penPosition = point;
    if (cr == nullptr || from == point)
        return;
    const bool straight = from.x == point.x || from.y == point.y;
    if (!straight || lineStyle != kLineSolid) {
        strokeLine(from, point);
        return;
    }
    // The pen's extent across the line: the odd pixel of an even width
    // lies after the line (below it, or right of it).
    const int32_t before = (lineWidth - 1) / 2;
    const int32_t after = lineWidth / 2;
    CRect pixels;
    if (from.y == point.y) {
        const int32_t first = point.x > from.x ? from.x : point.x + 1;
        const int32_t end = point.x > from.x ? point.x : from.x + 1;
        pixels = CRect(first, from.y - before, end, from.y + after + 1);
    } else {
        const int32_t first = point.y > from.y ? from.y : point.y + 1;
        const int32_t end = point.y > from.y ? point.y : from.y + 1;
        pixels = CRect(from.x - before, first, from.x + after + 1, end);
    }
    fillPixels(pixels, frameColor);
}

void CDrawContext::strokeLine(const CPoint& from, const CPoint& to)
{
    cairo_save(cr);
    setSourceColor(frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (lineStyle == kLineOnOffDash) {
        const double dash = 2.0 * lineWidth;
        cairo_set_dash(cr, &dash, 1, 0.0);
    }
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    notePainted(CRect(std::min(from.x, to.x) - lineWidth, std::min(from.y, to.y) - lineWidth,
                      std::max(from.x, to.x) + lineWidth + 1,
                      std::max(from.y, to.y) + lineWidth + 1));
}

void CDrawContext::drawRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    fillPixels(CRect(rect.left, rect.top, rect.right, rect.top + 1), frameColor);
    fillPixels(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), frameColor);
    fillPixels(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), frameColor);
    fillPixels(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), frameColor);
}

void CDrawContext::fillRect(const CRect& rect)
{
    fillPixels(rect, fillColor);
}

void CDrawContext::setFont(CFont font, int32_t sizePixels, int32_t style)
{
    fontId = font;
    fontSizePixels = sizePixels > 0 ? sizePixels : standardFont(font).sizePixels;
    fontStyle = style;
}

bool CDrawContext::selectFont()
{
    if (cr == nullptr)
        return false;
    const cairo_font_slant_t slant =
        (fontStyle & kItalicFace) != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL;
    const cairo_font_weight_t weight =
        (fontStyle & kBoldFace) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    cairo_select_font_face(cr, standardFont(fontId).family, slant, weight);
    cairo_set_font_size(cr, fontSizePixels);
    // Fixed options, so text looks the same whatever the desktop's settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align)
{
    if (cr == nullptr || text == nullptr || rect.isEmpty())
        return;
    cairo_save(cr);
    if (!selectFont()) {
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);

    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);

    double x = rect.left + 1;
    if (align == kCenterText)
        x = rect.left + (rect.width() - extents.x_advance) / 2.0;
    else if (align == kRightText)
        x = rect.right - 1 - extents.x_advance;
    const double baseline =
        rect.top + (rect.height() - (font.ascent + font.descent)) / 2.0 + font.ascent;

    setSourceColor(fontColor);
    cairo_move_to(cr, std::round(x), std::round(baseline));
    cairo_show_text(cr, text);
    cairo_restore(cr);
    notePainted(rect);
}

int32_t CDrawContext::getStringWidth(const char* text)
{
    if (text == nullptr || cr == nullptr)
        return 0;
    cairo_save(cr);
    int32_t width = 0;
    if (selectFont()) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        width = int32_t(std::lround(extents.x_advance));
    }
    cairo_restore(cr);
    return width;
}

void CDrawContext::setClipRect(const CRect& rect)
{
    clipRect = rect.intersection(bounds);
    if (clipRect.isEmpty())
        clipRect = CRect();
    if (cr == nullptr)
        return;
    cairo_reset_clip(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.width(), clipRect.height());
    cairo_clip(cr);
}

void CDrawContext::resetClipRect()
{
    clipRect = bounds;
    if (cr != nullptr)
        cairo_reset_clip(cr);
}

void CDrawContext::paintSurface(cairo_surface_t* source, const CRect& destRect,
                                const CPoint& sourceOffset, bool transparentSource)
{
    if (cr == nullptr || source == nullptr || cairo_surface_status(source) != CAIRO_STATUS_SUCCESS)
        return;
    const CRect sourceSize = logicalBounds(source);
    const CRect sourceArea(destRect.left - sourceOffset.x, destRect.top - sourceOffset.y,
                           destRect.left - sourceOffset.x + sourceSize.width(),
                           destRect.top - sourceOffset.y + sourceSize.height());
    const CRect area = destRect.intersection(sourceArea);
    if (area.isEmpty())
        return;
    cairo_surface_flush(source);
    cairo_save(cr);
    cairo_set_operator(cr, transparentSource ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, sourceArea.left, sourceArea.top);
    // Nearest pixel: a bitmap on a scaled target is enlarged by repeating
    // its pixels, never blurred; between equal scales pixels copy 1:1.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_restore(cr);
    notePainted(area);
}

cairo_surface_t* CDrawContext::getTargetSurface()
{
    if (target != nullptr)
        cairo_surface_flush(target);
    return target;
}

}  // namespace gui
