// CTunerHostDlg: what tunerhost's main dialog does, whatever window system
// shows it. A device box lists the capture devices that can record 16-bit
// stereo at 44100 Hz; below it sits the plug-in's editor. The dialog loads
// the plug-in, makes room for its editor, records from the chosen device on
// a capture thread, hands every block to the plug-in and idles the editor
// every 100 ms.
//
// It starts with the standard tuner. Its menu switches to the precise tuner
// and back, recording on from the same device, and sets the precise tuner's
// reference pitch; nothing of this is kept from one run to the next. A
// device that stops working is named in an error box, the plug-in is
// switched off (its editor says "Not Active" instead of showing the last
// reading) and the devices are offered again. A device that delivers no
// audio for kStallMs while it records (a sound server that hangs) is not
// given up: the plug-in is switched off until audio comes again, then on by
// itself. The overruns of a capture are reported on stderr when it ends.
//
// The view (TunerHostView) draws and forwards the user's events to the On...
// operations here; it holds no behaviour of its own.
//
// Threads: everything here runs on the user-interface thread except
// OnCaptureBlock and OnCaptureFailed, which the capture thread calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/Capture.hpp"
#include "host/core/DeviceMenu.hpp"
#include "host/core/PluginWnd.hpp"
#include "host/core/TunerHostView.hpp"

namespace host {

// The two tuners' modules, by full path (from the program's own directory).
struct TunerModules {
    std::string standardPath;  // "tuner.so" / "tuner.dll": the one the dialog starts with
    std::string precisePath;   // "tuner-precise.so" / "tuner-precise.dll"
};

// The error box's text for a capture that did not start; "" for Started.
const char* StartFailureText(audio::CaptureStartResult result);

class CTunerHostDlg final : private audio::CaptureSink {
public:
    static constexpr int kTickMs = 100;
    // No block for this long while recording and the audio counts as
    // stalled. A block takes 23 ms; a sound server hands over up to 8192
    // frames (186 ms) at once and a busy machine delays a thread by a few
    // hundred ms more: 1 s stays clear of those and still tells a guitarist
    // within a second that the reading is no longer live. It is half of
    // wave-in's limit for a silent device (WaveInCapture::kSilenceLimitMs),
    // so on Windows the editor says "Not Active" before the error box comes.
    static constexpr int kStallMs = 1000;
    static constexpr int kStallTicks = kStallMs / kTickMs;
    // The precise tuner's parameter that takes the reference pitch as text.
    static constexpr int32_t kReferenceParameter = 0;

    // programName prefixes the lines on stderr ("tunerhost: ...").
    CTunerHostDlg(TunerHostView& view, TunerModules modules, std::string programName);
    ~CTunerHostDlg();  // OnDestroy
    CTunerHostDlg(const CTunerHostDlg&) = delete;
    CTunerHostDlg& operator=(const CTunerHostDlg&) = delete;

    // Once the view's window exists: starts the tick timer, loads the
    // standard tuner, lays the dialog out around its editor and opens it,
    // lists the devices and records at once from a single one. On an error
    // (no module, no editor, no capture device at all) it shows the error
    // box and ends the dialog; false then.
    bool OnInitDialog();

    // Timer, capture, plug-in, in this order: the capture thread has ended
    // before the plug-in goes, and the editor closes before the view's
    // window goes. Again does nothing.
    void OnDestroy();

    // Stops a running capture, then records from the device. A start that
    // fails shows its error box and offers the devices again.
    void StartCapture(const audio::CaptureDevice& device);

    // Stops the capture and waits until the capture thread has ended; the
    // overruns of a capture that ends here go to stderr.
    void StopCapture();

    // The view's events.
    void OnDeviceChosen(int row);  // a row of the device box chosen (again); -1: none
    void OnTick();
    void OnCaptureFailureNotice();
    void OnPreciseChosen(bool precise);  // the check entry's new state
    void OnReferencePitchChosen();

    bool IsPrecise() const { return m_bPrecise; }
    float ReferenceHz() const { return m_referenceHz; }
    bool IsRecording() const { return m_capture.HasThread() && m_bCapturing.load(); }
    // Recording, but no block for kStallTicks ticks: the plug-in is (or is
    // about to be) switched off until audio comes again.
    bool IsAudioStalled() const { return m_nQuietTicks >= kStallTicks; }
    const audio::CaptureDevice& RecordedDevice() const { return m_captureDevice; }
    const CPluginWnd& Plugin() const { return m_pluginWnd; }

private:
    // Loads the module, lays the dialog out around its editor (the two
    // tuners' editors differ in size) and opens the editor there; false,
    // with an error box and nothing loaded, when it cannot.
    bool LoadTuner(const std::string& modulePath);
    // Loads and shows the precise or the standard tuner in place of the one
    // running, and records on from the same device when recordOn. False,
    // with an error box and no plug-in loaded, when the module cannot be
    // loaded or shown.
    bool SwitchTuner(bool precise, bool recordOn);
    void ApplyReferencePitch();  // m_referenceHz to the precise tuner's parameter
    void OfferDevicesAgain();    // after a capture failed
    void ReportOverruns();       // on stderr, when a capture ends
    void ShowError(const std::string& text);
    // Each tick while recording: notices a stall and the audio's return.
    void WatchAudioArrival();
    // Stops feeding the plug-in and switches it off once the capture thread
    // is known to be outside Process; tried again on the next tick while it
    // is inside.
    void SuspendWhileStalled();

    // CaptureSink, capture thread.
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override;
    void OnCaptureFailed(int error) override;

    TunerHostView& m_view;
    const TunerModules m_modules;
    const std::string m_programName;
    CPluginWnd m_pluginWnd;
    audio::Capture m_capture;  // declared after m_pluginWnd: it stops before the plug-in goes
    // Set before a capture starts, cleared first thing when it stops: blocks
    // that arrive while it is clear are not processed.
    std::atomic<bool> m_bCapturing;
    // Who may hand blocks to the plug-in. The capture thread moves Feeding
    // to Processing for one Process call and back; the user-interface thread
    // moves Feeding to Held (never Processing: once that succeeds, no Process
    // runs or can start, and the plug-in may be switched off) and Held back
    // to Feeding. Lock-free compare-and-swap on the capture thread.
    enum class FeedState { Held, Feeding, Processing };
    std::atomic<FeedState> m_feedState;
    std::atomic<std::uint64_t> m_nBlocksArrived;  // by the capture thread, fed or not
    std::uint64_t m_nBlocksSeen;                  // user-interface thread from here on
    int m_nQuietTicks;
    // Set by the capture thread when the device failed, taken by the notice;
    // cleared when a capture starts, so that a notice that outlived its
    // capture does nothing.
    std::atomic<bool> m_bCaptureFailed;
    std::atomic<int> m_nCaptureError;
    bool m_bTimerRunning;
    bool m_bPrecise;      // the precise tuner is the one loaded
    float m_referenceHz;  // A4 for the precise tuner, as last chosen
    EditorPosition m_editorPosition;
    DeviceMenu m_deviceMenu;                      // what the device box shows
    std::vector<audio::CaptureDevice> m_devices;  // the suitable devices, as listed
    audio::CaptureDevice m_captureDevice;  // the device last started, for messages and restarts
};

}  // namespace host
