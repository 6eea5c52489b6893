#include "gui/CChoiceControl.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "gui/CControlListener.hpp"
#include "gui/CFrame.hpp"

namespace gui {
namespace {

// The opening mark: a triangle pointing down, this many pixels wide.
constexpr int32_t kMarkWidth = 7;

}  // namespace

CChoiceControl::CChoiceControl(const CRect& size, CControlListener* listener, int32_t tag,
                               CFont font)
    : CControl(size, listener, tag), font(font)
{
    vmax = 0.0f;
}

CChoiceControl::~CChoiceControl()
{
    if (openList != nullptr) {
        openList->setListener(nullptr);
        openList->close();
    }
}

bool CChoiceControl::addEntry(const char* text)
{
    try {
        entries.emplace_back(text != nullptr ? text : "");
    } catch (const std::bad_alloc&) {
        return false;
    }
    vmax = float(entries.size() - 1);
    setDirty(true);
    return true;
}

void CChoiceControl::removeAllEntries()
{
    if (openList != nullptr)
        openList->close();
    entries.clear();
    vmax = 0.0f;
    value = 0.0f;
    setDirty(true);
}

const char* CChoiceControl::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return entries[size_t(index)].c_str();
}

void CChoiceControl::setValue(float newValue)
{
    const float index = std::isnan(newValue) ? 0.0f : std::round(newValue);
    CControl::setValue(std::clamp(index, 0.0f, vmax));
}

void CChoiceControl::choose(int32_t index)
{
    if (index < 0 || index >= getNbEntries() || index == getCurrent())
        return;
    setValue(float(index));
    if (listener != nullptr) {
        CDrawContext context(parentFrame);
        listener->valueChanged(&context, this);
    }
}

void CChoiceControl::draw(CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    drawBox(context, size, colors);

    // The mark, centred in height, kTextPadding pixels from the right.
    const int32_t markRight = size.right - 1 - CPopupList::kTextPadding;
    const int32_t markTop = size.top + (size.height() - (kMarkWidth + 1) / 2) / 2;
    context->setFrameColor(colors.text);
    context->setLineWidth(1);
    for (int32_t row = 0; row < (kMarkWidth + 1) / 2; ++row) {
        context->moveTo(CPoint(markRight - kMarkWidth + row, markTop + row));
        context->lineTo(CPoint(markRight - row, markTop + row));
    }

    const char* text = getEntry(getCurrent());
    if (text == nullptr || text[0] == '\0')
        return;
    const CRect textArea(size.left + CPopupList::kTextPadding - 1, size.top + 1,
                         markRight - kMarkWidth - 2, size.bottom - 1);
    context->setFont(font);
    drawBoxText(context, text, textArea, colors);
}

bool CChoiceControl::onMouseDown(const CPoint&, int32_t)
{
    if (openList != nullptr) {
        openList->close();
        return true;
    }
    openList = CPopupList::open(parentFrame, CPoint(size.left, size.bottom), entries, getCurrent(),
                                this, size.width(), font);
    if (openList != nullptr)
        openList->setColors(colors);
    return true;
}

bool CChoiceControl::onWheel(const CPoint&, int32_t steps, int32_t)
{
    if (entries.empty())
        return true;
    choose(std::clamp(getCurrent() - steps, 0, getNbEntries() - 1));
    return true;
}

void CChoiceControl::popupListClosed(CPopupList* list, int32_t chosenIndex)
{
    if (list != openList)
        return;
    openList = nullptr;
    choose(chosenIndex);
}

}  // namespace gui
