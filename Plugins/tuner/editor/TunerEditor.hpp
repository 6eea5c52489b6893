// The tuner's editor: the object through which a host shows the tuner's
// 240 x 113 window. The effect creates it with itself and keeps it for its
// whole life, whether or not a window is shown. The input level and the
// frequency on display are the effect's TunerCore's, which the effect feeds
// on the audio thread.
//
// The window holds, from top to bottom, a 20-LED input level meter, the
// needle meter over its scale, and two text lines side by side (the
// frequency and the note, or the two words of a status). At every idle of
// the open editor the core runs one readout, which the editor shows: the
// input level and nothing new, a status, or a reading.
//
// The background bitmap (resource 17000) is loaded once by the constructor
// and gives the editor its size. An editor whose background could not be
// loaded is not usable (isUsable): the effect does not keep it.
//
// An editor made without a core (null) runs no readout of its own: it
// shows what its owner hands it through showReadout, e.g. an LV2 UI that
// rebuilds the readout from the plug-in's output ports.
//
// An editor of another layout (PreciseTunerEditor) derives from this one:
// the same owner, core, level and readouts, its own window (buildWindow)
// and its own way of showing a readout (showReadout, showStatus).
//
// Threads: everything but reportInputLevel runs on the host's
// user-interface thread.
#pragma once

#include <cstdint>

#include "gui/AEffGUIEditor.hpp"
#include "gui/CControlListener.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CRect.hpp"

namespace gui {
class CBitmap;
class CTextEdit;
class CVuMeter;
}  // namespace gui

namespace tuner {

class CNeedleMeter;
class TunerCore;
struct ReadoutResult;

class TunerEditor : public gui::AEffGUIEditor, public gui::CControlListener {
public:
    // Registers the editor with effect (which sets effFlagsHasEditor) and
    // loads the background. core is the effect's, whose readouts the window
    // shows at every idle; both are null for an editor fed through
    // showReadout.
    TunerEditor(vst2::AudioEffect* effect, TunerCore* core);
    // Releases the background. A window still open goes with the frame.
    ~TunerEditor() override;

    // The background was loaded and the size taken from it.
    bool isUsable() const { return backgroundBitmap != nullptr; }

    // Builds the window in parentWindow (an X11 Window id or an HWND; null
    // builds a headless window that paints only its back buffer). An open
    // window is closed first. Answers false, with everything made so far
    // released, when the frame (e.g. no usable X display, or a parent that
    // is no window), an image or a control cannot be made.
    bool open(void* parentWindow) override;
    // Destroys the window and its controls; the editor stays usable.
    void close() override;
    // Repaints what changed, then, while open and with a core, shows one
    // readout of the core (through showReadout).
    void idle() override;
    // Host parameter changes: the tuner has no parameter to show.
    void setParameter(int32_t index, float value) override;
    // The text lines take no input; nothing reaches the editor through here.
    void valueChanged(gui::CDrawContext* context, gui::CControl* control) override;

    // Shows one readout while open: the level meter, and the status or the
    // reading it holds (nothing more for ReadoutKind::Nothing). The meter,
    // the needle and the lines reach the screen together. The idle of an
    // editor with a core calls it with the core's readout; an owner
    // of an editor without one calls it in its own rhythm (each call lets the
    // level meter fall by a tenth of its range, as each idle does).
    virtual void showReadout(const ReadoutResult& result);

    // Takes the needle away and shows a two-word status in the text lines
    // ("No" / "Signal"); the next reading is then shown unsmoothed.
    virtual void showStatus(const char* firstWord, const char* secondWord);

    // Audio thread: keeps the larger of the core's input level and level (a
    // linear magnitude, 1.0 = full scale), as the effect's blocks do. The
    // compare is strict, so a NaN is never stored. No allocation, no lock.
    void reportInputLevel(float level);

    // The largest block peak reported since the last idle of the open editor
    // (0 without a core).
    float getInputLevel() const;
    // The frequency last shown in Hz, 0 when none.
    float getShownFrequency() const;
    bool isOpened() const { return opened; }

protected:
    // Makes the frame (in the editor's colour, of rect's size, at the
    // display scale) and the window's controls; false when any of them
    // cannot be made, open then releases what was made.
    virtual bool buildWindow(void* parentWindow);
    // The frame alone, without a background image: false when it cannot be
    // made.
    bool createFrame(void* parentWindow);
    // The 20-LED level meter, its images' size, its top 5 pixels down,
    // centred on centreX.
    bool addLevelMeter(int32_t centreX);
    // A text box that takes no input: white text in font, left aligned, on
    // black in a blue frame; null when it cannot be made.
    gui::CTextEdit* addTextLine(const gui::CRect& size, gui::CFont font);
    // Clears the pointers to the window's controls once the frame is gone.
    virtual void forgetControls();

    gui::CBitmap* backgroundBitmap = nullptr;  // one reference, held until destruction
    bool opened = false;
    // The window's controls, owned by the frame; valid only while opened.
    CNeedleMeter* needleMeter = nullptr;
    gui::CTextEdit* frequencyLine = nullptr;
    gui::CTextEdit* noteLine = nullptr;
    gui::CVuMeter* levelMeter = nullptr;
    // The effect's, or null. Its input level is raised by the audio thread
    // and taken by the idle of the open editor; its shown frequency is the
    // readout's smoothing state.
    TunerCore* const core;

private:
    bool addNeedleMeter();
    void showReading(gui::CDrawContext* context, const char* frequencyText, float needleValueCents,
                     const char* noteText);
    void showStatus(gui::CDrawContext* context, const char* firstWord, const char* secondWord);
};

}  // namespace tuner
