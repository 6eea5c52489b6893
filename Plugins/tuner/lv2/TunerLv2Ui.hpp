// The tuner's LV2 UI: the VST plug-in's very editor (made without an effect
// or a core) in a child window of the host's, fed from the plug-in's output
// ports: TunerEditor for the standard tuner, PreciseTunerEditor for the
// precise one. The host delivers port values (portEvent) and calls idle
// often; every 100 ms the UI rebuilds the readout from the latest values
// (readoutFromPorts) and hands it to the editor, the rhythm in which the VST
// editor's idle shows its readouts. The note shown is the plug-in's own
// (its note, octave and deviation ports), never named again here, so the UI
// needs no reference pitch.
//
// The precise tuner's UI also keeps the plug-in's settings
// (TunerLv2InstrumentSettings: the reference and instrument input ports,
// written through the host), which its editor (PreciseTunerEditor) shows
// and changes, and rebuilds each reading with the instrument's reading from
// the string and target ports: the target's note, frequency and deviation
// as the plug-in named them, the string counted in the tuning the tuning
// port names; and, while the strum port is on, with the strum reading from
// the strings' ports (each string's frequency from its deviation and the
// target the settings know). A host that sends no target ports leaves the
// precise editor to name the note itself, against the reference port's
// value. A setting's port event reaches the editor at once (its
// setParameter), not only at the next readout. The editor's strobe moves
// by the UI's clock.
//
// Threads: everything on the host's UI thread.
#pragma once

#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "tuner/lv2/TunerLv2InstrumentSettings.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace tuner {

class TunerEditor;

class TunerLv2Ui {
public:
    // The time the readout rhythm is kept by: steady_clock's, unless a test
    // steps it.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The standard tuner's UI: output ports only.
    explicit TunerLv2Ui(Clock clock = std::chrono::steady_clock::now);
    // The precise tuner's UI, which writes the plug-in's settings through
    // the host's write function (TunerLv2InstrumentSettings).
    TunerLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller,
               Clock clock = std::chrono::steady_clock::now);
    ~TunerLv2Ui();
    TunerLv2Ui(const TunerLv2Ui&) = delete;
    TunerLv2Ui& operator=(const TunerLv2Ui&) = delete;

    // Builds the editor's window in parentWindow (an X11 Window id). False
    // when it cannot be made (no display, no such window, no memory).
    bool open(void* parentWindow);
    // The editor's own window (an X11 Window id), the UI's widget.
    uintptr_t widget() const;
    // The editor shown; null before open. For the precise tuner a
    // PreciseTunerEditor.
    TunerEditor* getEditor() const { return editor.get(); }
    // The window's size in device pixels: the editor's rectangle at its
    // display scale.
    int width() const;
    int height() const;

    // A control port's new value; anything but a float control is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // The settings an editor's controls change; null for the standard tuner.
    InstrumentSettings* instrumentSettings() { return settings ? &*settings : nullptr; }
    // The readout the ports describe now: what the next readout shows.
    ReadoutResult readoutOfPorts() const;
    // Events and repaints; also the readout, at the first call and then
    // every 100 ms of the clock. Answers 0 (the window stays open until the
    // host ends the UI).
    int idle();

private:
    void showPorts();

    std::unique_ptr<TunerEditor> editor;
    std::optional<TunerLv2InstrumentSettings> settings;  // precise tuner only
    const Clock clock;
    bool statusKnown = false;  // the host has sent the status port
    lv2port::ReadoutPorts ports;
    std::chrono::steady_clock::time_point nextReadout{};
};

}  // namespace tuner
