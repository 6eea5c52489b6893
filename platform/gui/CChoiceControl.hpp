// A control that shows one of a list of entries (a tuning, a temperament)
// in a black text box, with a small mark at its right that says it opens.
// A click opens the entries in a CPopupList below the box; choosing one
// there makes it the current entry. The wheel steps to the entry above
// (wheel up) or below. The value is the current entry's index (0 ..
// entries - 1); the listener's valueChanged is called when the user changes
// it, only when it really changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CBoxColors.hpp"
#include "gui/CControl.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CPopupList.hpp"

namespace gui {

class CChoiceControl : public CControl, private CPopupListListener {
public:
    CChoiceControl(const CRect& size, CControlListener* listener, int32_t tag,
                   CFont font = kNormalFont);
    // Closes its list if it is open.
    ~CChoiceControl() override;

    // Appends an entry (null counts as empty); false when there is no
    // memory. The value's range grows with the entries.
    bool addEntry(const char* text);
    void removeAllEntries();
    int32_t getNbEntries() const { return int32_t(entries.size()); }
    // The entry's text, null outside the list.
    const char* getEntry(int32_t index) const;
    int32_t getCurrent() const { return int32_t(value); }
    // Set by the program: takes the index nearest newValue inside the
    // list and does not call the listener.
    void setValue(float newValue) override;

    void draw(CDrawContext* context) override;
    // Any button opens the list (and a click while it is open closes it).
    bool onMouseDown(const CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, int32_t steps, int32_t buttons) override;
    bool takesMouseInput() const override { return mouseEnabled; }

    // The list while it is open, else null.
    CPopupList* getOpenList() const { return openList; }

    // Its own and its list's; kDefaultBoxColors until set.
    void setColors(const CBoxColors& newColors)
    {
        colors = newColors;
        setDirty(true);
    }
    const CBoxColors& getColors() const { return colors; }

private:
    void popupListClosed(CPopupList* list, int32_t chosenIndex) override;
    // Makes index current and tells the listener, if it changed.
    void choose(int32_t index);

    std::vector<std::string> entries;
    CFont font;
    CBoxColors colors;
    CPopupList* openList = nullptr;
};

}  // namespace gui
