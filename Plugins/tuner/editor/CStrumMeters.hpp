// The precise editor's strum view: every string of the tuning side by side,
// in the tuning's written order (a guitar from its low E), each in a column
// of its own with, from top to bottom, its name ("E2", as the tuning writes
// it), a small upright meter and its deviation to a tenth ("+1.3").
//
// The meter is a yellow scale in the needle meter's 3-D frame with a grey
// centre line: the needle, a short bar across it, stands above the line
// when the string is sharp and below it when flat; 4 pixels a cent within
// 5 cents of the target, a pixel for every 4 cents from 5 to 50, pinned at
// the ends beyond. Needle and name light green while the string is in tune
// (within a cent, as ShownDeviation rounds), the needle is red otherwise.
// A string that does not sound has no needle and reads "--".
//
// The view lies over the editor's single-note views. Shown, it paints its
// whole rectangle; not shown, it paints nothing and leaves its place to
// the views below it, which the editor repaints when the view goes.
//
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/CView.hpp"
#include "tuner/analysis/display/StrumReading.hpp"

namespace tuner {

class CStrumMeters : public gui::CView {
public:
    static constexpr float kScaleEndCents = 50.0f;

    explicit CStrumMeters(const gui::CRect& size);

    void draw(gui::CDrawContext* context) override;

    // Marks the view dirty when it changes.
    void setShown(bool shown);
    bool isShown() const { return shown; }

    // The strings' names, one column each; marks the view dirty when they
    // changed.
    void setStringNames(const std::vector<std::string>& names);
    // Shows reading's strings, in the names' order; a string the reading
    // does not hold does not sound. Marks the view dirty only when the
    // picture changes.
    void showStrings(const StrumReading& reading);

    const std::vector<std::string>& getStringNames() const { return names; }
    int32_t getColumnCount() const { return int32_t(names.size()); }
    // What column index shows: its deviation text, whether its needle
    // stands (the string sounds) and whether it reads in tune.
    const char* getDeviationText(int32_t index) const;
    bool isSounding(int32_t index) const;
    bool isInTune(int32_t index) const;
    // The parts of column index, in frame coordinates; empty out of range.
    gui::CRect getNameRect(int32_t index) const;
    gui::CRect getMeterRect(int32_t index) const;
    gui::CRect getDeviationRect(int32_t index) const;
    // The needle's middle row on column index's meter for deviationCents.
    int32_t rowOf(int32_t index, float deviationCents) const;

private:
    // What one column shows, to repaint only on a change.
    struct Shown {
        bool sounding = false;
        bool inTune = false;
        int32_t needleOffset = 0;  // rows above the centre line
        char text[8] = "--";

        bool operator==(const Shown& other) const;
    };

    gui::CRect columnRect(int32_t index) const;
    void drawColumn(gui::CDrawContext& context, int32_t index);
    void drawMeter(gui::CDrawContext& context, const gui::CRect& meter, const Shown& string);

    bool shown = false;
    std::vector<std::string> names;
    std::array<Shown, kMostStrumStrings> strings{};
};

}  // namespace tuner
