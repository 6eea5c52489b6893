/*
 * Stores one line of text in a fixed buffer and paints it in layers: background, frame, then the
 * text clipped inside the frame. Changing the text raises the dirty flag, which draw clears.
 */
#include "gui/CTextEdit.hpp"

#include <cstring>

#include "gui/CBitmap.hpp"

namespace gui {

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
                     const char* initialText, CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style(style)
{
    setText(initialText);
}

CTextEdit::~CTextEdit() = default;

void CTextEdit::setText(const char* newText)
{
    if (newText == nullptr)
        newText = "";
    char cut[kMaxTextBytes];
    std::strncpy(cut, newText, sizeof cut - 1);
    cut[sizeof cut - 1] = '\0';
    // Compared after cutting, so setting the same 300-byte string twice marks the line dirty once:
    // both times its first 255 bytes are what counts.
    if (std::strcmp(cut, text) == 0)
        return;
    std::memcpy(text, cut, sizeof text);
    setDirty(true);
}

void CTextEdit::draw(CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    if (background != nullptr) {
        if (transparent)
            background->drawTransparent(context, size, backOffset);
        else
            background->draw(context, size, backOffset);
    } else if (!transparent) {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    CRect textArea = size;
    if ((style & kNoFrame) == 0) {
        context->setFrameColor(frameColor);
        context->drawRect(size);
        textArea = CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
    }
    if (text[0] == '\0')
        return;
    context->setFont(fontId);
    context->setFontColor(fontColor);
    // Aligned against the line's own edges; clipped inside the frame.
    const CRect clip = context->getClipRect();
    // Intersected with the caller's clip so that drawing never widens it; the saved clip must be
    // put back afterwards for whatever the context paints next.
    context->setClipRect(textArea.intersection(clip));
    context->drawString(text, size, horiAlign);
    context->setClipRect(clip);
}

}  // namespace gui
