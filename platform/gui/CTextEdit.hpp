// A line of text with a background, a one-pixel frame and a font. It takes
// no keyboard or mouse input: the line only displays what the program sets.
#pragma once

#include "gui/CColor.hpp"
#include "gui/CControl.hpp"
#include "gui/CDrawContext.hpp"

namespace gui {

class CTextEdit : public CControl {
public:
    // text may be null (empty). background (may be null) replaces the
    // background colour; style kNoFrame leaves out the frame.
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);
    ~CTextEdit() override;

    void draw(CDrawContext* context) override;

    // Copies text (cut to kMaxTextBytes - 1 bytes) and marks the line dirty
    // only when it differs from the current text. Null counts as empty.
    void setText(const char* text);
    const char* getText() const { return text; }

    void setFont(CFont font)
    {
        fontId = font;
        setDirty(true);
    }
    CFont getFont() const { return fontId; }
    void setHoriAlign(CHoriTxtAlign align)
    {
        horiAlign = align;
        setDirty(true);
    }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setFontColor(const CColor& color)
    {
        fontColor = color;
        setDirty(true);
    }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color)
    {
        backColor = color;
        setDirty(true);
    }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color)
    {
        frameColor = color;
        setDirty(true);
    }
    CColor getFrameColor() const { return frameColor; }
    int32_t getStyle() const { return style; }

    static constexpr int kMaxTextBytes = 256;

private:
    char text[kMaxTextBytes] = {};
    int32_t style;
    CFont fontId = kSystemFont;
    CHoriTxtAlign horiAlign = kCenterText;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
};

}  // namespace gui
