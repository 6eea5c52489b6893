/*
 * Turns lines, rectangles, text and bitmaps into painting on one target image, in frame
 * coordinates. Lines and rectangles all end in fillPixels, while text and images go to their own
 * helpers; each path cuts its work to the clip rectangle and reports its area to notePainted. The
 * areas add up to one rectangle, which the destructor hands to the frame if the context was made
 * on the frame's back buffer. Without a target nothing is painted, though pen, colours and font
 * can still be set.
 */
#include "gui/CDrawContext.hpp"

#include <cstdlib>

#include "gui/CFrame.hpp"
#include "gui/internal/PixelPainting.hpp"
#include "gui/internal/SystemText.hpp"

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
    // A number outside the table, which a cast can produce, gets the system font instead of a read
    // past the end.
    if (index < 0 || index >= int(sizeof kStandardFonts / sizeof kStandardFonts[0]))
        return kStandardFonts[kSystemFont];
    return kStandardFonts[index];
}

}  // namespace

CDrawContext::CDrawContext(CFrame* frame) : frame(frame)
{
    setUp(frame != nullptr ? frame->getBackBuffer() : nullptr);
    // Set only here, so a context on an image of its own never presents. It also implies a
    // non-null frame, which the destructor relies on.
    presentsToFrame = isValid();
}

CDrawContext::CDrawContext(CFrame* frame, PixelImage* target) : frame(frame)
{
    setUp(target);
}

CDrawContext::~CDrawContext()
{
    if (presentsToFrame && !paintedArea.isEmpty())
        frame->present(paintedArea);
}

void CDrawContext::setUp(PixelImage* image)
{
    if (image == nullptr)
        return;
    target = image;
    bounds = image->getBounds();
    clipRect = bounds;
}

void CDrawContext::notePainted(const CRect& area)
{
    // Uses the clip rectangle in force at this moment, so this has to run before the clip changes.
    // Two small areas far apart also take in everything between them.
    paintedArea = paintedArea.united(area.intersection(clipRect));
}

void CDrawContext::fillPixels(const CRect& rect, const CColor& color)
{
    if (target == nullptr || rect.isEmpty())
        return;
    internal::fillArea(*target, rect.intersection(clipRect), color);
    notePainted(rect);
}

void CDrawContext::lineTo(const CPoint& point)
{
    const CPoint from = penPosition;
    // The pen moves even when nothing can be painted, so a chain of lineTo calls keeps its
    // positions.
    penPosition = point;
    if (target == nullptr || from == point)
        return;
    const bool straight = from.x == point.x || from.y == point.y;
    if (!straight || lineStyle != kLineSolid) {
        strokeLine(from, point);
        return;
    }
    // The pen's extent across the line: the odd pixel of an even width
    // lies after the line (below it, or right of it).
    const int32_t before = (lineWidth - 1) / 2;
    // Width 4 gives 1 before and 2 after, which with the line's own pixel makes 4; width 1 gives 0
    // and 0.
    const int32_t after = lineWidth / 2;
    CRect pixels;
    if (from.y == point.y) {
        // The start pixel is painted and the end pixel is not, in either direction: from x 5 to 10
        // covers 5 to 9, from 10 to 5 covers 10 down to 6.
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

// Any other line: the pen, a square of the line width placed as on a
// straight line, at every step from the start towards the end point, which
// stays unpainted. A dashed line paints 2 x width steps and leaves as many.
void CDrawContext::strokeLine(const CPoint& from, const CPoint& to)
{
    const int32_t before = (lineWidth - 1) / 2;
    const int32_t dx = std::abs(to.x - from.x);
    const int32_t dy = std::abs(to.y - from.y);
    const int32_t stepX = to.x > from.x ? 1 : -1;
    const int32_t stepY = to.y > from.y ? 1 : -1;
    // With width 2 steps 0 to 3 are painted and 4 to 7 left out. Steps count from 0 for each line,
    // so every lineTo starts with a full dash.
    const int32_t dash = 2 * lineWidth;
    int32_t error = dx - dy;
    CPoint at = from;
    for (int32_t step = 0; at != to; ++step) {
        if (lineStyle != kLineOnOffDash || (step / dash) % 2 == 0) {
            const CRect pen(at.x - before, at.y - before, at.x - before + lineWidth,
                            at.y - before + lineWidth);
            fillPixels(pen, frameColor);
        }
        // Both tests use the value from before either correction, so one step can move in x and y
        // together. From (0,0) to (4,2) the error starts at 2 and the pen visits (0,0), (1,0),
        // (2,1) and (3,1), then reaches the end and stops.
        const int32_t twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            at.x += stepX;
        }
        if (twice < dx) {
            error += dx;
            at.y += stepY;
        }
    }
}

void CDrawContext::drawRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    // The outline is four fills one pixel thick, so line width and line style have no effect on
    // it; the corners are simply painted twice.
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
    // Negative sizes also take the table's size, for example 18 for kNormalFontVeryBig.
    fontSizePixels = sizePixels > 0 ? sizePixels : standardFont(font).sizePixels;
    fontStyle = style;
}

namespace {

internal::FontRequest fontRequest(CFont font, int32_t sizePixels, int32_t style)
{
    return internal::FontRequest{standardFont(font).family, sizePixels, (style & kBoldFace) != 0,
                                 (style & kItalicFace) != 0};
}

}  // namespace

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align)
{
    if (target == nullptr || text == nullptr || rect.isEmpty())
        return;
    const CRect clip = rect.intersection(clipRect);
    if (clip.isEmpty())
        return;
    // The text is placed by the full rect and only cut by clip, so a narrower clip rectangle hides
    // part of it without shifting it.
    internal::drawText(*target, clip, fontRequest(fontId, fontSizePixels, fontStyle), fontColor,
                       text, rect, align);
    notePainted(rect);
}

int32_t CDrawContext::getStringWidth(const char* text)
{
    if (text == nullptr || target == nullptr)
        return 0;
    return internal::measureText(*target, fontRequest(fontId, fontSizePixels, fontStyle), text);
}

void CDrawContext::setClipRect(const CRect& rect)
{
    // Cutting to bounds keeps every later fill and copy inside the target, whatever rectangle the
    // caller passes.
    clipRect = rect.intersection(bounds);
    if (clipRect.isEmpty())
        clipRect = CRect();
}

void CDrawContext::resetClipRect()
{
    clipRect = bounds;
}

void CDrawContext::paintImage(const PixelImage* source, const CRect& destRect,
                              const CPoint& sourceOffset, bool transparentSource)
{
    if (target == nullptr || source == nullptr)
        return;
    const CRect sourceSize = source->getBounds();
    // Where the whole source would lie if its pixel at sourceOffset fell on destRect's top left
    // corner. With destRect.left 50, offset 10 and a source 100 wide it spans 40 to 140, and
    // painting starts at 50.
    const CRect sourceArea(destRect.left - sourceOffset.x, destRect.top - sourceOffset.y,
                           destRect.left - sourceOffset.x + sourceSize.width(),
                           destRect.top - sourceOffset.y + sourceSize.height());
    // A destRect larger than what the source covers keeps its old pixels in the rest; the image is
    // neither stretched nor repeated.
    const CRect area = destRect.intersection(sourceArea);
    if (area.isEmpty())
        return;
    internal::copyPixels(*target, area.intersection(clipRect), *source,
                         CPoint(sourceArea.left, sourceArea.top), transparentSource);
    notePainted(area);
}

}  // namespace gui
