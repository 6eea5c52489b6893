/*
 * Gives a VST 2.4 editor its defaults: rectangle, key, knob and wheel requests are refused, while
 * open records the parent window that isOpen tests until close clears it.
 */
#include "vst2/AEffEditor.hpp"

namespace vst2 {

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), systemWindow(nullptr) {}

AEffEditor::~AEffEditor() = default;

bool AEffEditor::getRect(ERect** rect)
{
    *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* ptr)
{
    systemWindow = ptr;
    // False, yet isOpen answers true from here on.
    return false;
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}

bool AEffEditor::onKeyDown(VstKeyCode&)
{
    return false;
}

bool AEffEditor::onKeyUp(VstKeyCode&)
{
    return false;
}

bool AEffEditor::setKnobMode(int32_t)
{
    return false;
}

bool AEffEditor::onWheel(float)
{
    return false;
}

}  // namespace vst2
