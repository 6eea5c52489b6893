// A view of the precise editor that its display mode may hide (the needle
// meter, the strobe): hidden, it keeps its place and paints the editor's
// grey over it.
//
// User-interface thread only.
#pragma once

#include "gui/CView.hpp"

namespace tuner {

class CHideableView : public gui::CView {
public:
    using gui::CView::CView;

    // Marks the view dirty when it changes.
    void setShown(bool shown);
    bool isShown() const { return shown; }

protected:
    // For draw: marks the view clean and, when it is hidden, paints the
    // grey; answers whether draw has anything more to paint.
    bool beginDraw(gui::CDrawContext* context);

private:
    bool shown = true;
};

}  // namespace tuner
