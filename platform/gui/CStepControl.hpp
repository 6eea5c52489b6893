// Two small buttons side by side, "-" in the left half of the control and
// "+" in the right, that lower and raise the value by a step within min ..
// max (a reference pitch in steps of 0.1 Hz). A left click moves by the
// step, a right click or a click with Shift by the large step, a wheel
// notch up or down by the step. The listener's valueChanged is called when
// a click changed the value, only when it really changed (not at a limit).
#pragma once

#include <cstdint>

#include "gui/CBoxColors.hpp"
#include "gui/CControl.hpp"

namespace gui {

class CStepControl : public CControl {
public:
    // step and largeStep are positive; largeStep 0 means the same as step.
    CStepControl(const CRect& size, CControlListener* listener, int32_t tag, float step,
                 float largeStep = 0.0f);
    ~CStepControl() override;

    void setStep(float newStep) { step = newStep; }
    float getStep() const { return step; }
    void setLargeStep(float newStep) { largeStep = newStep; }
    float getLargeStep() const { return largeStep; }

    // The buttons, in frame coordinates.
    CRect getDecreaseButton() const;
    CRect getIncreaseButton() const;

    void draw(CDrawContext* context) override;
    bool onMouseDown(const CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, int32_t steps, int32_t buttons) override;
    bool takesMouseInput() const override { return mouseEnabled; }

    // kDefaultBoxColors until set.
    void setColors(const CBoxColors& newColors)
    {
        colors = newColors;
        setDirty(true);
    }
    const CBoxColors& getColors() const { return colors; }

private:
    // Adds delta, kept within min .. max, and tells the listener if that
    // changed the value.
    void stepBy(float delta);
    void drawButton(CDrawContext* context, const CRect& button, bool plus) const;

    float step;
    float largeStep;
    CBoxColors colors;
};

}  // namespace gui
