// The precise editor's needle meter: a yellow scale of cents, drawn by the
// meter itself, in the needle meter's 3-D frame, and a needle that moves
// in tenths of a cent.
//
// The scale is widest where tuning happens: within 5 cents of the target
// each cent is 10 pixels, so a tenth of a cent moves the needle by one
// pixel; from 5 to 50 cents each cent is 3 pixels. Deviations beyond 50
// cents pin the needle to the scale's end. The needle is green within a
// cent of the target, red beyond.
//
// Unlike the described editor's CNeedleMeter, which paints its needle
// straight into the window, this meter paints scale and needle together
// whenever either changes: it is repainted as a dirty view, in the
// readout's picture.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "tuner/editor/CHideableView.hpp"

namespace tuner {

class CPreciseNeedleMeter : public CHideableView {
public:
    static constexpr float kScaleEndCents = 50.0f;

    explicit CPreciseNeedleMeter(const gui::CRect& size);

    void draw(gui::CDrawContext* context) override;

    // The needle at deviationCents (measured minus target), rounded to a
    // tenth and pinned to +-50; NaN takes it away. Marks the meter dirty
    // only when the picture changes.
    void showDeviation(float deviationCents);
    void hideNeedle() { showDeviation(kNoNeedle); }

    bool isNeedleShown() const { return needleShown; }
    // The needle's centre column; meaningful while isNeedleShown().
    int32_t getNeedleX() const { return needleX; }
    // The column of deviationCents on this meter's scale.
    int32_t columnOf(float deviationCents) const;
    int32_t getCentreX() const { return size.left + size.width() / 2; }

private:
    static constexpr float kNoNeedle = std::numeric_limits<float>::quiet_NaN();

    void drawScale(gui::CDrawContext& context);
    void drawTicks(gui::CDrawContext& context, float cents, int32_t top);
    void drawNeedle(gui::CDrawContext& context);

    bool needleShown = false;
    bool needleInTune = false;
    int32_t needleX = 0;
};

}  // namespace tuner
