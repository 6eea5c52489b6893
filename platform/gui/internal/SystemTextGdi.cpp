// Text on Windows: GDI, antialiased in grey, drawn into a DIB section that
// holds a copy of the part of the image the text may change, then copied
// back. Where "Arial" is not installed (Wine without Microsoft's fonts),
// GDI's font mapper takes the sans-serif face it has for FF_SWISS, Wine's
// being Liberation Sans, Arial's metric twin.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gui/internal/SystemText.hpp"

namespace gui::internal {
namespace {

// Converts UTF-8 to UTF-16 in two calls, the first only asking for the length. An empty text and a
// failed conversion both give an empty string.
std::wstring wide(const char* text)
{
    // A length of -1 means the text is null-terminated, and the count returned includes the
    // terminator: "Hi" gives 3, an empty text 1, a failure 0.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring converted(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, converted.data(), length);
    // Drops the terminator that the conversion wrote, so that size() counts only the text and GDI
    // does not draw a null character.
    converted.resize(size_t(length - 1));
    return converted;
}

// A memory device context with the font selected, at scale device pixels
// per frame pixel; released with it.
class FontContext {
public:
    // The font is made at its device size, so 12 frame pixels at scale 2 ask for an em of 24, and
    // everything measured through this context is in device pixels.
    FontContext(const FontRequest& font, int32_t scale)
    {
        context = CreateCompatibleDC(nullptr);
        const std::wstring family = wide(font.family);
        // A negative height asks for the em height, as a font size does.
        handle = CreateFontW(-font.sizePixels * scale, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                             font.italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                             family.c_str());
        // The object replaced is kept for the destructor, and doubles as the sign that every step
        // before it succeeded.
        if (context != nullptr && handle != nullptr)
            previous = SelectObject(context, handle);
    }
    // The order matters: a font cannot be deleted properly while it is selected, so the former one
    // goes back in first, and the context is deleted last.
    ~FontContext()
    {
        if (previous != nullptr)
            SelectObject(context, previous);
        if (handle != nullptr)
            DeleteObject(handle);
        if (context != nullptr)
            DeleteDC(context);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    bool isValid() const { return previous != nullptr; }
    HDC get() const { return context; }

private:
    HDC context = nullptr;
    HFONT handle = nullptr;
    HGDIOBJ previous = nullptr;
};

// Width in device pixels; 0 for an empty text or when GDI cannot measure it.
int32_t advanceOf(HDC context, const std::wstring& text)
{
    SIZE extent{};
    if (text.empty() || !GetTextExtentPoint32W(context, text.c_str(), int(text.size()), &extent))
        return 0;
    return extent.cx;
}

// The device x of the text's origin.
int32_t originX(const CRect& rect, int32_t scale, int32_t advance, CHoriTxtAlign align)
{
    // With rect from 10 to 110, scale 2 and an advance of 80 device pixels, centred text starts at
    // 20 + (200 - 80) / 2 = 80, right aligned at 109 * 2 - 80 = 138 and left aligned at 22.
    if (align == kCenterText)
        return int32_t(std::lround(rect.left * scale + (rect.width() * scale - advance) / 2.0));
    if (align == kRightText)
        return (rect.right - 1) * scale - advance;
    return (rect.left + 1) * scale;
}

// A 32-bit top-down DIB section of width x height, selected into context.
class DibSection {
public:
    // The context is borrowed and must outlive this object, whose destructor still selects the
    // former bitmap back into it.
    DibSection(HDC context, int32_t width, int32_t height) : context(context)
    {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width;
        // Negative height puts the top row first, the order of PixelImage rows, so the copies need
        // no flipping.
        format.bmiHeader.biHeight = -height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap = CreateDIBSection(context, &format, DIB_RGB_COLORS, &memory, nullptr, 0);
        if (bitmap != nullptr) {
            // This memory belongs to the bitmap and goes with it in DeleteObject.
            bits = static_cast<uint32_t*>(memory);
            previous = SelectObject(context, bitmap);
        }
    }
    ~DibSection()
    {
        if (previous != nullptr)
            SelectObject(context, previous);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // Null unless the bitmap was both created and selected, so a single test by the caller covers
    // both failures.
    uint32_t* getBits() const { return previous != nullptr ? bits : nullptr; }

private:
    HDC context;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
};

// Packs the area's rows one after the other in to, which must hold width x height pixels. Rows of
// 32-bit pixels need no padding in a DIB, so this matches the section's layout. The area must lie
// within the image.
void copyArea(const PixelImage& from, const CRect& area, uint32_t* to)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(to + size_t(y - area.top) * size_t(area.width()), from.row(y) + area.left,
                    size_t(area.width()) * 4);
}

// The reverse of copyArea, with the same packing and the same area.
void copyBack(const uint32_t* from, const CRect& area, PixelImage& to)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(to.row(y) + area.left, from + size_t(y - area.top) * size_t(area.width()),
                    size_t(area.width()) * 4);
}

}  // namespace

void drawText(PixelImage& target, const CRect& clip, const FontRequest& font, const CColor& color,
              const char* text, const CRect& rect, CHoriTxtAlign align)
{
    const int32_t k = target.getScale();
    // This area is also the clip: the canvas is exactly this large, so text reaching beyond it is
    // cut off by the bitmap's edges.
    const CRect area = CRect(clip.left * k, clip.top * k, clip.right * k, clip.bottom * k)
                           .intersection(CRect(0, 0, target.getWidth(), target.getHeight()));
    const std::wstring line = wide(text);
    if (area.isEmpty() || line.empty())
        return;
    FontContext context(font, k);
    if (!context.isValid())
        return;
    // Declared after the font context so that it is destroyed first, while the device context
    // still exists.
    DibSection canvas(context.get(), area.width(), area.height());
    if (canvas.getBits() == nullptr)
        return;
    // The background has to be there before the text, because GDI blends the smoothed glyph edges
    // with what the canvas holds.
    copyArea(target, area, canvas.getBits());

    TEXTMETRICW metrics{};
    GetTextMetricsW(context.get(), &metrics);
    const int32_t x = originX(rect, k, advanceOf(context.get(), line), align);
    const double cell = metrics.tmAscent + metrics.tmDescent;
    // All in device pixels: top 0, height 40, ascent 22 and descent 6 give (40 - 28) / 2 + 22 =
    // 28.
    const int32_t baseline =
        int32_t(std::lround(rect.top * k + (rect.height() * k - cell) / 2.0 + metrics.tmAscent));
    // Makes the y passed to TextOutW the baseline; by default it would be the top of the cell.
    SetTextAlign(context.get(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // Without this GDI would fill the text's cell with the background colour.
    SetBkMode(context.get(), TRANSPARENT);
    SetTextColor(context.get(), RGB(color.red, color.green, color.blue));
    // The canvas starts at the area's corner, so that corner is subtracted: x 22 in an area
    // starting at 20 is drawn at 2.
    TextOutW(context.get(), x - area.left, baseline - area.top, line.c_str(), int(line.size()));
    // GDI may hold drawing calls back in a batch; they must be finished before the bits are read
    // directly.
    GdiFlush();
    copyBack(canvas.getBits(), area, target);
}

int32_t measureText(PixelImage& target, const FontRequest& font, const char* text)
{
    const int32_t k = target.getScale();
    FontContext context(font, k);
    if (!context.isValid())
        return 0;
    // Measured at device size, as drawText draws, then brought back to frame pixels: 81 at scale 2
    // is 40.5 and rounds to 41.
    return int32_t(std::lround(double(advanceOf(context.get(), wide(text))) / k));
}

}  // namespace gui::internal
