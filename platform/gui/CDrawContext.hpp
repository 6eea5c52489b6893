// Drawing onto a frame's back buffer (or, in COffscreenContext, onto an
// image of its own): lines, rectangles, text and bitmaps, in frame
// coordinates, pixel-exact and without antialiasing except for text.
// Everything but text is painted by the kit's own code (the same pixels on
// every platform); text by the system's renderer (internal/SystemText.hpp).
//
// The target's scale (the frame's display scale) maps frame coordinates to
// device pixels: at scale k a frame pixel is k x k device pixels, a line of
// width w is k * w device pixels thick, text is drawn with a font k times
// the size and bitmaps are enlarged by repeating their pixels.
//
// A context for a frame paints into the frame's back buffer, the surface
// that shows the frame, and hands the area it painted to the frame when it
// is destroyed, which shows it in the frame's window. Make one for the
// duration of a piece of painting, on the user-interface thread.
#pragma once

#include <cstdint>

#include "gui/CColor.hpp"
#include "gui/CRect.hpp"
#include "gui/PixelImage.hpp"

namespace gui {

class CFrame;

enum CLineStyle : int32_t {
    kLineSolid = 0,
    kLineOnOffDash = 1,
};

enum CHoriTxtAlign : int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

// The kit's standard fonts. kNormalFontVeryBig is "Arial" at 18 pixels;
// where Arial itself is missing the system picks its stand-in (fontconfig
// and Wine take the metric twin Liberation Sans).
enum CFont : int32_t {
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2,
    kNormalFont = 3,
    kNormalFontSmall = 4,
    kNormalFontSmaller = 5,
    kNormalFontVerySmall = 6,
    kSymbolFont = 7,
};

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
};

class CDrawContext {
public:
    // A context on the frame's back buffer. With a null frame, or a frame
    // without a buffer, the context is not valid and paints nothing.
    explicit CDrawContext(CFrame* frame);
    // Shows what was painted in the frame's window.
    virtual ~CDrawContext();

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    bool isValid() const { return target != nullptr; }
    CFrame* getFrame() const { return frame; }

    // --- Pen and brush ---
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    // Pixels, at least 1.
    void setLineWidth(int32_t width) { lineWidth = width < 1 ? 1 : width; }
    int32_t getLineWidth() const { return lineWidth; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    // --- Lines, in the frame colour, line width and line style ---
    void moveTo(const CPoint& point) { penPosition = point; }
    CPoint getPenPosition() const { return penPosition; }
    // Paints from the pen position up to, but not including, point, and
    // moves the pen there. A horizontal or vertical line covers exactly the
    // pixels of its length times the line width, the width spread around
    // the line with the odd pixel after it (width 3 at y covers y - 1 to
    // y + 1). Other lines are drawn through the pixel centres.
    void lineTo(const CPoint& point);

    // --- Rectangles ---
    // A one-pixel outline in the frame colour along the rectangle's own
    // outer pixels (left .. right - 1, top .. bottom - 1).
    void drawRect(const CRect& rect);
    // Fills the rectangle with the fill colour.
    void fillRect(const CRect& rect);

    // --- Text, in the font colour ---
    // size 0 takes the standard font's own size, in pixels.
    void setFont(CFont font, int32_t sizePixels = 0, int32_t style = kNormalFace);
    CFont getFont() const { return fontId; }
    int32_t getFontSize() const { return fontSizePixels; }
    // One line of text inside rect, vertically centred; left aligned text
    // starts one pixel in from rect.left, right aligned text ends one
    // pixel before rect.right. Nothing outside rect is painted.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    // Advance width of the text in the current font, in pixels.
    int32_t getStringWidth(const char* text);

    // --- Clipping; painting outside the clip rectangle has no effect ---
    void setClipRect(const CRect& rect);
    void resetClipRect();
    CRect getClipRect() const { return clipRect; }

    // --- For the kit's own classes ---
    // Paints the pixels of source, starting at sourceOffset (frame
    // coordinates of source), into destRect (within the clip rectangle).
    // transparentSource: source has an alpha channel to blend with;
    // otherwise its pixels replace the target's.
    void paintImage(const PixelImage* source, const CRect& destRect, const CPoint& sourceOffset,
                    bool transparentSource = false);
    // The image this context paints on, null when not valid.
    PixelImage* getTargetImage() const { return target; }

protected:
    // A context that paints on target, which it does not own; used by
    // COffscreenContext. frame may be null.
    CDrawContext(CFrame* frame, PixelImage* target);

    // The area painted since the context was made, in frame coordinates.
    CRect getPaintedArea() const { return paintedArea; }

private:
    void setUp(PixelImage* target);
    void notePainted(const CRect& area);
    void fillPixels(const CRect& rect, const CColor& color);
    void strokeLine(const CPoint& from, const CPoint& to);

    CFrame* frame;
    PixelImage* target = nullptr;
    bool presentsToFrame = false;
    CRect bounds;
    CRect clipRect;
    CRect paintedArea;
    CPoint penPosition;
    CLineStyle lineStyle = kLineSolid;
    int32_t lineWidth = 1;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CFont fontId = kSystemFont;
    int32_t fontSizePixels = 12;
    int32_t fontStyle = kNormalFace;
};

}  // namespace gui
