// Keeps a drawing context's pen for the length of a scope: the line width,
// the line style and the frame colour are saved when the guard is made and
// set back when it goes, so that code painting with a pen of its own leaves
// the context as it found it, however it leaves the scope.
#pragma once

#include "gui/CDrawContext.hpp"

namespace gui {

class SavedPen {
public:
    explicit SavedPen(CDrawContext& context)
        : context(context),
          lineWidth(context.getLineWidth()),
          lineStyle(context.getLineStyle()),
          frameColor(context.getFrameColor())
    {}
    ~SavedPen()
    {
        context.setLineWidth(lineWidth);
        context.setLineStyle(lineStyle);
        context.setFrameColor(frameColor);
    }

    SavedPen(const SavedPen&) = delete;
    SavedPen& operator=(const SavedPen&) = delete;

private:
    CDrawContext& context;
    const int32_t lineWidth;
    const CLineStyle lineStyle;
    const CColor frameColor;
};

}  // namespace gui
