// The editor base of a plug-in whose window is built with this kit: it
// registers itself with the effect, reports its rectangle, and at every
// idle lets the frame repaint what changed.
//
// Threads: the host's user-interface thread, like the VST 2.4 editor calls.
#pragma once

#include <cstdint>

#include "vst2/AEffEditor.hpp"

namespace gui {

class CFrame;

class AEffGUIEditor : public vst2::AEffEditor {
public:
    // Makes the editor the effect's editor (setEditor, which also sets
    // effFlagsHasEditor); the effect deletes it. rect starts all zero.
    explicit AEffGUIEditor(vst2::AudioEffect* effect);
    // Deletes a frame that is still there.
    ~AEffGUIEditor() override;

    // Stores a pointer to the editor's size in device pixels: rect times
    // the display scale, which is the open window's, or before opening the
    // desktop's now (queryDisplayScale), so a host can size its window
    // for what open will make.
    bool getRect(vst2::ERect** rect) override;
    // Records the parent window and the display scale for a window in it
    // (queryDisplayScaleForWindow: on Windows the parent's DPI); a derived
    // editor builds the frame at that scale.
    bool open(void* ptr) override;
    // Forgets the parent window; a derived editor destroys the frame first.
    void close() override;
    // Lets the frame handle its window's events and repaint its dirty
    // views. Does nothing when called again from inside that work (a view
    // or listener that calls back into idle).
    void idle() override;

    // A parameter changed; for an editor that shows parameters. Empty here.
    virtual void setParameter(int32_t index, float value);

    CFrame* getFrame() const { return frame; }
    // Device pixels per frame pixel, 1 .. 3, as read by open or getRect.
    int32_t getDisplayScale() const { return displayScale; }

protected:
    vst2::ERect rect{};  // the window's size in frame pixels
    CFrame* frame = nullptr;

private:
    bool inIdle = false;
    int32_t displayScale = 1;
    vst2::ERect scaledRect{};
};

}  // namespace gui
