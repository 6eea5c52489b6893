// The tuner's LV2 UI: the VST plug-in's very editor (TunerEditor, made
// without an effect) in a child window of the host's, fed from the plug-in's
// output ports. The host delivers port values (portEvent) and calls idle
// often; every 100 ms the UI rebuilds the readout from the latest values
// (readoutFromPorts) and hands it to the editor, the rhythm in which the VST
// editor's idle shows its readouts.
//
// Threads: everything on the host's UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace tuner {

class TunerEditor;

class TunerLv2Ui {
public:
    // pluginUri: the plug-in the UI shows (the precise tuner has a
    // reference port to name notes against).
    explicit TunerLv2Ui(const char* pluginUri);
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
    // Events and repaints; every 100 ms also the readout. Answers 0 (the
    // window stays open until the host ends the UI).
    int idle();

private:
    void showPorts();

    std::unique_ptr<TunerEditor> editor;
    const bool hasReference;
    bool statusKnown = false;  // the host has sent the status port
    float status = 0.0f;
    float frequency = 0.0f;
    float level = 0.0f;
    float reference;
    std::chrono::steady_clock::time_point nextReadout{};
};

}  // namespace tuner
