#include "gui/AEffGUIEditor.hpp"

#include "gui/CFrame.hpp"
#include "gui/DisplayScale.hpp"
#include "vst2/AudioEffect.hpp"

namespace gui {

AEffGUIEditor::AEffGUIEditor(vst2::AudioEffect* effect) : vst2::AEffEditor(effect)
{
    if (effect != nullptr)
        effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::getRect(vst2::ERect** rectOut)
{
    // Once a frame exists its scale stands, so the reported size keeps matching the window.
    if (frame == nullptr)
        displayScale = queryDisplayScale();
    scaledRect.top = int16_t(rect.top * displayScale);
    scaledRect.left = int16_t(rect.left * displayScale);
    scaledRect.bottom = int16_t(rect.bottom * displayScale);
    // A right edge of 300 at scale 2 becomes 600; the product has to fit int16_t.
    scaledRect.right = int16_t(rect.right * displayScale);
    *rectOut = &scaledRect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    systemWindow = ptr;
    displayScale = queryDisplayScaleForWindow(ptr);
    return true;
}

void AEffGUIEditor::close()
{
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    if (inIdle)
        return;
    inIdle = true;
    if (frame != nullptr)
        frame->idle();
    inIdle = false;
}

void AEffGUIEditor::setParameter(int32_t index, float value)
{
    (void)index;
    (void)value;
}

}  // namespace gui
