/*
 * Holds the shown flag and does the first step of a subclass's draw: when beginDraw answers false,
 * the painting is finished, or impossible for want of a context.
 */
#include "tuner/editor/CHideableView.hpp"

#include "gui/CDrawContext.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {

void CHideableView::setShown(bool isShown)
{
    if (shown == isShown)
        return;
    shown = isShown;
    setDirty(true);
}

bool CHideableView::beginDraw(gui::CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return false;
    if (shown)
        return true;
    context->setFillColor(palette::kEditorGrey);
    context->fillRect(size);
    return false;
}

}  // namespace tuner
