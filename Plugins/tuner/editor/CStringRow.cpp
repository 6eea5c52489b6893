#include "tuner/editor/CStringRow.hpp"

#include "gui/CDrawContext.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

// Pixels between two boxes.
constexpr int32_t kBoxGap = 3;

}  // namespace

CStringRow::CStringRow(const gui::CRect& size) : gui::CView(size) {}

void CStringRow::setStringNames(const std::vector<std::string>& newNames)
{
    if (newNames == names)
        return;
    names = newNames;
    litIndex = -1;
    setDirty(true);
}

void CStringRow::lightString(int32_t index)
{
    if (index < 0 || index >= int32_t(names.size()))
        index = -1;
    if (index == litIndex)
        return;
    litIndex = index;
    setDirty(true);
}

// The boxes share the row's width equally, kBoxGap apart; the last one
// takes what the division leaves.
gui::CRect CStringRow::getStringRect(int32_t index) const
{
    const int32_t count = int32_t(names.size());
    if (index < 0 || index >= count)
        return gui::CRect();
    const int32_t pitch = (size.width() + kBoxGap) / count;
    const int32_t left = size.left + index * pitch;
    const int32_t right = index == count - 1 ? size.right : left + pitch - kBoxGap;
    return gui::CRect(left, size.top, right, size.bottom);
}

void CStringRow::draw(gui::CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    context->setFillColor(palette::kEditorGrey);
    context->fillRect(size);
    context->setFont(gui::kNormalFont, 0, gui::kBoldFace);
    for (int32_t i = 0; i < int32_t(names.size()); ++i) {
        const gui::CRect box = getStringRect(i);
        const bool lit = i == litIndex;
        context->setFillColor(lit ? palette::kLedGreen : palette::kTextBackColor);
        context->fillRect(box);
        context->setFrameColor(lit ? palette::kLedGreen : palette::kTextFrameColor);
        context->drawRect(box);
        context->setFontColor(lit ? palette::kScaleInk : palette::kTextColor);
        const gui::CRect clip = context->getClipRect();
        context->setClipRect(gui::CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1)
                                 .intersection(clip));
        context->drawString(names[size_t(i)].c_str(), box, gui::kCenterText);
        context->setClipRect(clip);
    }
}

}  // namespace tuner
