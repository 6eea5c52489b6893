// A level meter of LEDs: the lit image where the value reaches, the unlit
// image beyond. Values run from 0 (no LED) to 1 (all LEDs); a rising value
// shows at once, a falling one sinks by at most the decrease step (0.1 of
// the range) per repaint.
#pragma once

#include "gui/CControl.hpp"

namespace gui {

class CVuMeter : public CControl {
public:
    // Takes its own references to both images (either may be null).
    // style: kHorizontal (LEDs lit from the left) or kVertical (from the bottom).
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;

    void setDecreaseStepValue(float step) { decreaseStep = step; }
    float getDecreaseStepValue() const { return decreaseStep; }
    int32_t getNbLed() const { return nbLed; }
    // The value the last repaint showed, after the fall limit.
    float getShownValue() const { return shownValue; }
    // LEDs lit by the last repaint.
    int32_t getLitLeds() const { return litLeds; }

private:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
    float decreaseStep = 0.1f;
    float shownValue = 0.0f;
    int32_t litLeds = 0;
};

}  // namespace gui
