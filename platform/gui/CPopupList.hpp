// A list of entries that pops up over a frame's views for the user to pick
// one: a black box of text lines, the current entry's row highlighted. It is
// one of the frame's views while it is open, and the frame's modal view, so
// it gets every click: a click on an entry chooses it, a click anywhere
// else in the frame closes the list without a choice. Either way the list
// tells its listener and leaves the frame, which destroys it.
//
// The list stays inside the frame: it moves up and left as far as it must,
// and a list taller than the frame shows as many entries as fit, at first
// those around the current one, and scrolls with the wheel.
//
// User-interface thread only, like the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CBoxColors.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CView.hpp"

namespace gui {

class CPopupList;

class CPopupListListener {
public:
    virtual ~CPopupListListener() = default;

    // The list closed: chosenIndex is the entry the user clicked, or -1
    // when it closed without a choice. Called once; the frame destroys the
    // list after (at once, or after the mouse event being handled), so the
    // listener must forget it.
    virtual void popupListClosed(CPopupList* list, int32_t chosenIndex) = 0;
};

class CPopupList : public CView {
public:
    // Pixels between a row's text and the box's sides.
    static constexpr int32_t kTextPadding = 4;

    // Opens a list of entries in frame, its top-left at topLeft (frame
    // coordinates) where it fits, at least minimumWidth wide, its rows in
    // font, entry currentIndex highlighted (none when out of range).
    // Answers the list, which the frame owns, or null (no frame, no
    // entries, no memory) when nothing opened.
    static CPopupList* open(CFrame* frame, const CPoint& topLeft,
                            const std::vector<std::string>& entries, int32_t currentIndex,
                            CPopupListListener* listener, int32_t minimumWidth = 0,
                            CFont font = kNormalFont);
    // A list destroyed while open (with its frame) tells its listener it
    // closed without a choice.
    ~CPopupList() override;

    // Closes the list without a choice, as a click outside it does.
    void close() { finish(-1); }
    // The listener to tell when the list closes; null tells no one.
    void setListener(CPopupListListener* newListener) { listener = newListener; }
    // kDefaultBoxColors until set.
    void setColors(const CBoxColors& newColors)
    {
        colors = newColors;
        setDirty(true);
    }
    const CBoxColors& getColors() const { return colors; }

    void draw(CDrawContext* context) override;
    bool onMouseDown(const CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, int32_t steps, int32_t buttons) override;
    bool takesMouseInput() const override { return true; }

    int32_t getEntryCount() const { return int32_t(entries.size()); }
    const std::string& getEntry(int32_t index) const { return entries[size_t(index)]; }
    int32_t getCurrentIndex() const { return currentIndex; }
    int32_t getRowHeight() const { return rowHeight; }
    // The entries shown: shownCount of them from firstShown on.
    int32_t getFirstShown() const { return firstShown; }
    int32_t getShownCount() const { return shownCount; }
    // The row of entry index in frame coordinates; empty when not shown.
    CRect getEntryRect(int32_t index) const;
    // The entry whose row holds where, -1 for none.
    int32_t entryAt(const CPoint& where) const;

private:
    CPopupList(const CRect& size, std::vector<std::string> entries, int32_t currentIndex,
               int32_t rowHeight, int32_t shownCount, CPopupListListener* listener, CFont font);
    void finish(int32_t chosenIndex);

    std::vector<std::string> entries;
    int32_t currentIndex;
    int32_t rowHeight;
    int32_t shownCount;
    int32_t firstShown = 0;
    CPopupListListener* listener;
    CFont font;
    CBoxColors colors;
    bool closed = false;
};

}  // namespace gui
