// The editor base of a VST 2.4 effect: the object behind the effEditGetRect,
// effEditOpen, effEditClose, effEditIdle and key opcodes. A host reaches it
// only through the effect's dispatcher, which forwards those opcodes here.
//
// Threads: every operation runs on the host's user-interface thread.
#pragma once

#include <cstdint>

#include "vst2/AEffect.hpp"

namespace vst2 {

class AudioEffect;

// A key as a host reports it with effEditKeyDown / effEditKeyUp: the
// character in the index, the virtual key in the value, the modifiers in opt.
struct VstKeyCode {
    int32_t character;
    unsigned char virt;
    unsigned char modifier;
};

class AEffEditor {
public:
    // Does not register the editor with the effect: a derived editor (the
    // window kit's AEffGUIEditor) calls effect->setEditor(this), which also
    // sets effFlagsHasEditor. The effect then owns and deletes the editor.
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor();

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }

    // Stores into *rect a pointer to the editor's own rectangle, which stays
    // valid as long as the editor. rect is never null here (the dispatcher
    // checks). The base has no rectangle: stores null and answers false.
    virtual bool getRect(ERect** rect);

    // ptr is the parent window (an X11 Window id, or an HWND); never null
    // here. Answers whether the editor now shows its window. The base
    // records the parent.
    virtual bool open(void* ptr);
    virtual void close();
    virtual bool isOpen() { return systemWindow != nullptr; }

    // Called by the host, repeatedly, while the window is open.
    virtual void idle() {}

    // Answer true when the key was used.
    virtual bool onKeyDown(VstKeyCode& keyCode);
    virtual bool onKeyUp(VstKeyCode& keyCode);
    virtual bool setKnobMode(int32_t mode);
    virtual bool onWheel(float distance);

protected:
    AudioEffect* effect;
    void* systemWindow;  // the parent handed to open, null while closed
};

}  // namespace vst2
