#include "gui/AEffGUIEditor.hpp"

#include "gui/CFrame.hpp"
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
    *rectOut = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    systemWindow = ptr;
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
