// A view with a value, a tag and a listener: the base of the kit's meters
// and text lines and of a plug-in's own controls.
#pragma once

#include <cstdint>

#include "gui/CView.hpp"

namespace gui {

class CControlListener;

// Style bits of the controls.
enum CControlStyle : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    k3DIn = 1 << 7,   // inset 3-D frame
    k3DOut = 1 << 8,  // raised 3-D frame
    kNoFrame = 1 << 11,
};

class CControl : public CView {
public:
    // Takes its own reference to background (may be null).
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    void draw(CDrawContext* context) override = 0;

    // Stores the value and marks the control dirty when it changed.
    virtual void setValue(float newValue);
    float getValue() const { return value; }
    void setMin(float minimum) { vmin = minimum; }
    float getMin() const { return vmin; }
    void setMax(float maximum) { vmax = maximum; }
    float getMax() const { return vmax; }

    void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
};

}  // namespace gui
