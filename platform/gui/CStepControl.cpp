/*
 * Splits its rectangle into a lowering and a raising half and turns clicks and wheel notches into
 * steps of the value. Both inputs end in stepBy, which limits the result and notifies the listener
 * only after a real change. Drawing and hit testing use the same two button rectangles, so they
 * cannot drift apart.
 */
#include "gui/CStepControl.hpp"

#include <algorithm>

#include "gui/CControlListener.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"

namespace gui {

CStepControl::CStepControl(const CRect& size, CControlListener* listener, int32_t tag, float step,
                           float largeStep)
    : CControl(size, listener, tag), step(step), largeStep(largeStep > 0.0f ? largeStep : step)
{}

CStepControl::~CStepControl() = default;

CRect CStepControl::getDecreaseButton() const
{
    // Both buttons use this rounded-down middle, so they meet without gap or overlap: a width of
    // 41 gives 20 and 21.
    return CRect(size.left, size.top, size.left + size.width() / 2, size.bottom);
}

CRect CStepControl::getIncreaseButton() const
{
    return CRect(size.left + size.width() / 2, size.top, size.right, size.bottom);
}

void CStepControl::stepBy(float delta)
{
    // Near a limit the step is shortened: 9.5 plus 1 with a maximum of 10 gives 10, and a further
    // step changes nothing and tells no one.
    const float stepped = std::clamp(value + delta, vmin, vmax);
    if (stepped == value)
        return;
    setValue(stepped);
    if (listener != nullptr) {
        CDrawContext context(parentFrame);
        listener->valueChanged(&context, this);
    }
}

bool CStepControl::onMouseDown(const CPoint& where, int32_t buttons)
{
    const float amount = (buttons & (kRButton | kShift)) != 0 ? largeStep : step;
    if (getDecreaseButton().pointInside(where))
        stepBy(-amount);
    else if (getIncreaseButton().pointInside(where))
        stepBy(amount);
    // Taken even when the value is at its limit, so the press is not offered to a view underneath.
    return true;
}

bool CStepControl::onWheel(const CPoint&, int32_t steps, int32_t buttons)
{
    stepBy(float(steps) * ((buttons & kShift) != 0 ? largeStep : step));
    return true;
}

// A box with the symbol centred in it: a bar, and for "+" a post through
// it, both half the smaller side long.
void CStepControl::drawButton(CDrawContext* context, const CRect& button, bool plus) const
{
    drawBox(context, button, colors);
    // A 20 x 16 button gives an arm of 16 / 4 = 4; the minimum of 1 keeps a symbol in tiny
    // buttons.
    const int32_t arm = std::max(1, std::min(button.width(), button.height()) / 4);
    const CPoint centre(button.left + button.width() / 2, button.top + button.height() / 2);
    context->setFrameColor(colors.text);
    context->setLineWidth(1);
    context->moveTo(CPoint(centre.x - arm, centre.y));
    context->lineTo(CPoint(centre.x + arm + 1, centre.y));
    if (plus) {
        context->moveTo(CPoint(centre.x, centre.y - arm));
        context->lineTo(CPoint(centre.x, centre.y + arm + 1));
    }
}

void CStepControl::draw(CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    drawButton(context, getDecreaseButton(), false);
    drawButton(context, getIncreaseButton(), true);
}

}  // namespace gui
