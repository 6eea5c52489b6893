// The tuner's LV2 UI: the VST plug-in's very editor (TunerEditor, made
// without an effect) in a child window of the host's, fed from the plug-in's
// output ports. The host delivers port values (portEvent) and calls idle
// often; every 100 ms the UI rebuilds the readout from the latest values
// (readoutFromPorts) and hands it to the editor, the rhythm in which the VST
// editor's idle shows its readouts. The note shown is the plug-in's own
// (its note, octave and deviation ports), never named again here, so the UI
// needs no reference pitch.
//
// Threads: everything on the host's UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "tuner/lv2/TunerPorts.hpp"

namespace tuner {

class TunerEditor;

class TunerLv2Ui {
public:
    // The time the readout rhythm is kept by: steady_clock's, unless a test
    // steps it.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TunerLv2Ui(Clock clock = std::chrono::steady_clock::now);
    ~TunerLv2Ui();
    TunerLv2Ui(const TunerLv2Ui&) = delete;
    TunerLv2Ui& operator=(const TunerLv2Ui&) = delete;

    // Builds the editor's window in parentWindow (an X11 Window id). False
    // when it cannot be made (no display, no such window, no memory).
    bool open(void* parentWindow);
    // The editor's own window (an X11 Window id), the UI's widget.
    uintptr_t widget() const;
    // The window's size in device pixels.
    int width() const;
    int height() const;

    // A control port's new value; anything but a float control is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // Events and repaints; also the readout, at the first call and then
    // every 100 ms of the clock. Answers 0 (the window stays open until the
    // host ends the UI).
    int idle();

private:
    void showPorts();

    std::unique_ptr<TunerEditor> editor;
    const Clock clock;
    bool statusKnown = false;  // the host has sent the status port
    lv2port::ReadoutPorts ports;
    std::chrono::steady_clock::time_point nextReadout{};
};

}  // namespace tuner
