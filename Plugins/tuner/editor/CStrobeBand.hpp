// The precise editor's strobe: a band of black bars on the scale's yellow
// in the needle meter's 3-D frame, shifted by a phase (StrobeMotion) that
// the editor moves on with every readout. Each bar and each gap is half a
// period wide; a phase of p pixels shifts the bars p pixels to the right,
// rounded to the nearest pixel.
//
// Without a reading the band shows its yellow field alone; a band not shown
// (the editor's display mode) paints the editor's grey.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "tuner/editor/CHideableView.hpp"

namespace tuner {

class CStrobeBand : public CHideableView {
public:
    static constexpr int32_t kPeriodPixels = 24;

    explicit CStrobeBand(const gui::CRect& size);

    void draw(gui::CDrawContext* context) override;

    // Marks the band dirty only when the shown pixel offset changes.
    void setPhasePixels(double phasePixels);
    void setRunning(bool running);

    // The bars' shift, 0 .. kPeriodPixels - 1.
    int32_t getOffsetPixels() const { return offsetPixels; }
    bool isRunning() const { return running; }
    // The band's inside, where the bars are.
    gui::CRect getFieldRect() const;

private:
    void drawBars(gui::CDrawContext& context, const gui::CRect& field);

    int32_t offsetPixels = 0;
    bool running = false;
};

}  // namespace tuner
