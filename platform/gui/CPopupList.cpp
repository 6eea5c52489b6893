/*
 * Opens a modal list of text rows over a frame, and turns clicks and wheel notches into a choice
 * or a scroll. Opening measures the entries, fits the box into the frame, then adds it as a view
 * and makes it modal. Drawing and hit testing share one geometry: rows of equal height inside a
 * one-pixel border, counted from the first shown entry. A choice or dismissal goes through finish,
 * which tells the listener before the frame takes the list out; the destructor reports a list that
 * was still open.
 */
#include "gui/CPopupList.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include "gui/CFrame.hpp"

namespace gui {
namespace {

// The text's room in a row: the font's height and two pixels above and below.
constexpr int32_t kRowMarginPixels = 2;

int32_t widestEntry(CDrawContext& measuring, const std::vector<std::string>& entries)
{
    int32_t widest = 0;
    for (const std::string& entry : entries)
        widest = std::max(widest, measuring.getStringWidth(entry.c_str()));
    return widest;
}

}  // namespace

CPopupList* CPopupList::open(CFrame* frame, const CPoint& topLeft,
                             const std::vector<std::string>& entries, int32_t currentIndex,
                             CPopupListListener* listener, int32_t minimumWidth, CFont font)
{
    if (frame == nullptr || entries.empty())
        return nullptr;
    const CRect bounds = frame->getViewSize();
    CDrawContext measuring(frame);  // paints nothing, so shows nothing
    measuring.setFont(font);
    const int32_t rowHeight = measuring.getFontSize() + 2 * kRowMarginPixels;
    const int32_t entryCount = int32_t(entries.size());
    // Two pixels go to the border: with 16-pixel rows, a frame 100 high fits 98 / 16 = 6 rows. At
    // least one row is kept, however low the frame.
    const int32_t fitting = std::max<int32_t>(1, (bounds.height() - 2) / rowHeight);
    const int32_t shownCount = std::min(entryCount, fitting);
    const int32_t width =
        std::min(std::max(minimumWidth, widestEntry(measuring, entries) + 2 * kTextPadding + 2),
                 bounds.width());
    const int32_t height = shownCount * rowHeight + 2;
    // Moved up and left as far as needed, never past the frame's top-left.
    const int32_t left = std::max(bounds.left, std::min(topLeft.x, bounds.right - width));
    const int32_t top = std::max(bounds.top, std::min(topLeft.y, bounds.bottom - height));

    CPopupList* list = nullptr;
    try {
        list = new CPopupList(CRect(left, top, left + width, top + height), entries, currentIndex,
                              rowHeight, shownCount, listener, font);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!frame->addView(list)) {
        // The frame did not take the list, so it is deleted here. Without its listener the
        // destructor stays silent about a list the caller never received.
        list->listener = nullptr;
        delete list;
        return nullptr;
    }
    frame->setModalView(list);
    return list;
}

CPopupList::CPopupList(const CRect& size, std::vector<std::string> entries, int32_t currentIndex,
                       int32_t rowHeight, int32_t shownCount, CPopupListListener* listener,
                       CFont font)
    : CView(size),
      entries(std::move(entries)),
      currentIndex(currentIndex),
      rowHeight(rowHeight),
      shownCount(shownCount),
      listener(listener),
      font(font)
{
    // The current entry in the middle of the rows, as far as the ends allow.
    const int32_t entryCount = getEntryCount();
    // With 20 entries, 6 shown and entry 10 current, the first shown is 10 - 3 = 7; for entry 19
    // it is held at 14. An index out of range leaves the list at its top.
    if (currentIndex >= 0 && currentIndex < entryCount)
        firstShown = std::clamp(currentIndex - shownCount / 2, 0, entryCount - shownCount);
}

CPopupList::~CPopupList()
{
    if (!closed && listener != nullptr)
        listener->popupListClosed(this, -1);
}

void CPopupList::finish(int32_t chosenIndex)
{
    if (closed)
        return;
    // Set before the listener is called, so that a close() from inside popupListClosed returns at
    // once and the destructor does not report a second time.
    closed = true;
    CPopupListListener* told = listener;
    listener = nullptr;
    if (told != nullptr)
        told->popupListClosed(this, chosenIndex);
    // Last: outside a mouse event the frame destroys the list at once.
    if (parentFrame != nullptr)
        parentFrame->removeView(this);
}

CRect CPopupList::getEntryRect(int32_t index) const
{
    if (index < firstShown || index >= firstShown + shownCount)
        return CRect();
    // With the box's top at 40, 16-pixel rows and entry 7 shown first, entry 9 starts at 40 + 1 +
    // 32 = 73.
    const int32_t top = size.top + 1 + (index - firstShown) * rowHeight;
    return CRect(size.left + 1, top, size.right - 1, top + rowHeight);
}

int32_t CPopupList::entryAt(const CPoint& where) const
{
    const CRect rows(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
    if (!rows.pointInside(where))
        return -1;
    // The inverse of getEntryRect: in the same example y = 75 gives 7 + 34 / 16 = 9.
    const int32_t index = firstShown + (where.y - rows.top) / rowHeight;
    return index < firstShown + shownCount ? index : -1;
}

void CPopupList::draw(CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    drawBox(context, size, colors);
    context->setFont(font);
    for (int32_t index = firstShown; index < firstShown + shownCount; ++index) {
        const CRect row = getEntryRect(index);
        if (index == currentIndex) {
            context->setFillColor(colors.highlight);
            context->fillRect(row);
        }
        const CRect textArea(row.left + kTextPadding - 1, row.top, row.right - kTextPadding,
                             row.bottom);
        drawBoxText(context, entries[size_t(index)].c_str(), textArea, colors);
    }
}

bool CPopupList::onMouseDown(const CPoint& where, int32_t)
{
    if (!size.pointInside(where)) {
        // The list may already be destroyed when finish returns, so no member is used after it.
        finish(-1);
        return true;
    }
    const int32_t index = entryAt(where);
    if (index >= 0)
        finish(index);
    return true;  // the box's own border chooses nothing and keeps it open
}

bool CPopupList::onWheel(const CPoint&, int32_t steps, int32_t)
{
    // Positive steps scroll towards the first entry: from 7, three notches lead to 4. With 20
    // entries and 6 shown, the position stops at 14.
    const int32_t first =
        std::clamp(firstShown - steps, 0, std::max(0, getEntryCount() - shownCount));
    if (first != firstShown) {
        firstShown = first;
        setDirty(true);
    }
    return true;
}

}  // namespace gui
