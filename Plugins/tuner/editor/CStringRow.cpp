/*
 * Keeps the string names and the index of the lit one, and repaints the whole row from them. New
 * names put the light out, so lightString has to follow setStringNames, not precede it.
 */
#include "tuner/editor/CStringRow.hpp"

#include "gui/CDrawContext.hpp"
#include "tuner/editor/BoxRow.hpp"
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
    // The old index could point at a different string, or past the end, in the new names.
    litIndex = -1;
    setDirty(true);
}

void CStringRow::lightString(int32_t index)
{
    // Folding bad indexes into -1 first means that repeated ones compare equal below and cause no
    // repaint.
    if (index < 0 || index >= int32_t(names.size()))
        index = -1;
    if (index == litIndex)
        return;
    litIndex = index;
    setDirty(true);
}

gui::CRect CStringRow::getStringRect(int32_t index) const
{
    return boxInRow(size, int32_t(names.size()), index, kBoxGap);
}

void CStringRow::draw(gui::CDrawContext* context)
{
    setDirty(false);
    if (context == nullptr)
        return;
    context->setFillColor(palette::kEditorGrey);
    context->fillRect(size);
    context->setFont(gui::kNormalFont, 0, gui::kBoldFace);
    for (int32_t i = 0; i < int32_t(names.size()); ++i)
        drawNameBox(*context, getStringRect(i), names[size_t(i)].c_str(), i == litIndex);
}

}  // namespace tuner
