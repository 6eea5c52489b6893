// The precise editor's row of strings: one box per string of the tuning,
// in the tuning's written order (a guitar from its low E), each naming the
// string's target note ("E2"). The string being read is lit: green with
// black text, where the others are white text on black in a blue frame,
// as the editor's text boxes are. Chromatic (no strings), the row is empty.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CView.hpp"

namespace tuner {

class CStringRow : public gui::CView {
public:
    explicit CStringRow(const gui::CRect& size);

    void draw(gui::CDrawContext* context) override;

    // The strings' names; marks the row dirty when they changed, and puts
    // the light out.
    void setStringNames(const std::vector<std::string>& names);
    // Lights the string at index (into the names); -1 or an index out of
    // range lights none.
    void lightString(int32_t index);

    const std::vector<std::string>& getStringNames() const { return names; }
    int32_t getLitString() const { return litIndex; }
    // The box of string index, in frame coordinates; empty out of range.
    gui::CRect getStringRect(int32_t index) const;

private:
    std::vector<std::string> names;
    int32_t litIndex = -1;
};

}  // namespace tuner
