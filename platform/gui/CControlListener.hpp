// The interface through which a control tells its owner that its value
// changed. Called on the user-interface thread.
#pragma once

#include <cstdint>

namespace gui {

class CControl;
class CDrawContext;

class CControlListener {
public:
    virtual ~CControlListener() = default;

    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with modifier keys on the control; answers 1 when handled.
    // None of the kit's controls calls it; a plug-in's own control may.
    virtual int32_t controlModifierClicked(CDrawContext* context, CControl* control, int32_t button)
    {
        (void)context;
        (void)control;
        (void)button;
        return 0;
    }
};

}  // namespace gui
