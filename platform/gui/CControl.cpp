/*
 * Stores a control's value and marks it dirty only on a real change; vmin and vmax are not
 * applied, nor is the listener called.
 */
#include "gui/CControl.hpp"

namespace gui {

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    if (background != nullptr)
        setBackground(background);
}

CControl::~CControl() = default;

void CControl::setValue(float newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    setDirty(true);
}

}  // namespace gui
