// The tuner's needle meter: the scale image in a raised frame and, over
// it, a vertical needle whose position and colour tell how far the played
// note lies from the nearest semitone.
//
// The needle is not part of the control's ordinary painting. drawNeedle
// paints it straight into a drawing context on the window, after saving
// the 3-pixel strip it covers in a small offscreen; the next move or
// eraseNeedle paints that strip back. A needle move therefore touches one
// narrow column and never makes the frame repaint the scale. A repaint of
// the control (draw) paints the scale over the needle and keeps the saved
// strip, which holds the same scale pixels.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "gui/CColor.hpp"
#include "gui/CControl.hpp"

namespace gui {
class COffscreenContext;
}

namespace tuner {

class CNeedleMeter : public gui::CControl {
public:
    // The control takes its own reference to background (the scale).
    CNeedleMeter(const gui::CRect& size, gui::CControlListener* listener, int32_t tag,
                 gui::CBitmap* background);
    // Frees a saved strip without painting it back.
    ~CNeedleMeter() override;

    // The scale and the 3-D frame; never the needle.
    void draw(gui::CDrawContext* context) override;

    // Shows the needle for deviationCents, cents above
    // the lower neighbouring note, 0 <= deviationCents < 100; values above
    // 50 show left of centre (counted down from the next note). context
    // paints the window that shows the control, in frame coordinates.
    // Nothing is painted when the needle already stands at that position.
    // A value outside that range is pinned to the scale's ends; NaN takes
    // the needle away. If the strip under the needle cannot be saved, no
    // needle is shown.
    void drawNeedle(gui::CDrawContext* context, float deviationCents);
    // Takes the needle off the screen, painting back the saved strip; does
    // nothing when no needle is shown.
    void eraseNeedle(gui::CDrawContext* context);

    bool isNeedleShown() const { return savedStrip != nullptr; }
    // The needle's centre column; meaningful while isNeedleShown().
    int32_t getNeedleX() const { return needleX; }

private:
    void drawBackground(gui::CDrawContext& context);
    void drawFrame3D(gui::CDrawContext& context);
    // Saves the window pixels under the needle's strip (stripRect); false,
    // with nothing saved, when the offscreen cannot be made.
    bool saveStrip(gui::CDrawContext& context);
    void paintNeedle(gui::CDrawContext& context, const gui::CColor& color);

    gui::CRect meterRect;
    gui::COffscreenContext* savedStrip = nullptr;  // owned; null while no needle is shown
    int32_t needleX = 0;
    int32_t needleTop = 0;
    int32_t needleBottom = 0;
    gui::CRect stripRect;  // the window rectangle savedStrip holds
    int32_t style;
    gui::CColor backColor;
    gui::CColor frameColor;
};

}  // namespace tuner
