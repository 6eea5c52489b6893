#include "host/core/TunerHostDlg.hpp"

#include <cstdio>
#include <utility>

#include "host/core/ReferencePitch.hpp"

namespace host {
namespace {

constexpr float kCaptureSampleRateHz = static_cast<float>(audio::kSampleRateHz);

}  // namespace

const char* StartFailureText(audio::CaptureStartResult result)
{
    switch (result) {
    case audio::CaptureStartResult::ThreadFailed:
        return "Failed to start audio thread";
    case audio::CaptureStartResult::OpenFailed:
        return "Failed to open audio device";
    case audio::CaptureStartResult::PrepareFailed:
        return "Failed to prepare an audio buffer";
    case audio::CaptureStartResult::QueueFailed:
        return "Failed to add an audio buffer";
    case audio::CaptureStartResult::StartFailed:
        return "Failed to start audio device";
    case audio::CaptureStartResult::Started:
        break;
    }
    return "";
}

CTunerHostDlg::CTunerHostDlg(TunerHostView& view, TunerModules modules, std::string programName)
    : m_view(view),
      m_modules(std::move(modules)),
      m_programName(std::move(programName)),
      m_capture(static_cast<audio::CaptureSink&>(*this)),
      m_bCapturing(false),
      m_feedState(FeedState::Feeding),
      m_nBlocksArrived(0),
      m_nBlocksSeen(0),
      m_nQuietTicks(0),
      m_bCaptureFailed(false),
      m_nCaptureError(0),
      m_bTimerRunning(false),
      m_bPrecise(false),
      m_referenceHz(kDefaultReferenceHz),
      m_editorPosition{0, 0}
{}

CTunerHostDlg::~CTunerHostDlg()
{
    OnDestroy();
}

bool CTunerHostDlg::OnInitDialog()
{
    m_view.StartTickTimer(kTickMs);
    m_bTimerRunning = true;

    if (!m_pluginWnd.LoadPlugin(m_modules.standardPath.c_str())) {
        ShowError("Could not load tuner module");
        m_view.EndDialog();
        return false;
    }
    m_editorPosition = m_view.LayOutAroundEditor(m_pluginWnd.GetEditorSize());
    if (!m_pluginWnd.OpenEditor(m_view, m_editorPosition.x, m_editorPosition.y)) {
        ShowError("Unable to display tuner module");
        m_pluginWnd.UnloadPlugin();
        m_view.EndDialog();
        return false;
    }

    const audio::CaptureDeviceList devices = audio::ScanCaptureDevices();
    if (devices.deviceCount == 0) {
        ShowError("No audio input devices available");
        m_view.EndDialog();
        return false;
    }
    m_devices = devices.suitable;
    m_deviceMenu = BuildDeviceMenu(m_devices);
    m_view.FillDeviceBox(m_deviceMenu);
    if (m_deviceMenu.startsAtOnce) {
        StartCapture(m_devices.front());
    }
    return true;
}

void CTunerHostDlg::OnDestroy()
{
    if (m_bTimerRunning) {
        m_view.StopTickTimer();
        m_bTimerRunning = false;
    }
    if (m_capture.HasThread()) {
        StopCapture();
    }
    m_view.DisarmCaptureFailureNotice();
    m_pluginWnd.UnloadPlugin();
}

void CTunerHostDlg::StartCapture(const audio::CaptureDevice& device)
{
    if (m_capture.HasThread()) {
        StopCapture();
    }
    m_view.DisarmCaptureFailureNotice();  // left by a start that made no thread
    m_captureDevice = device;
    m_nCaptureError.store(0, std::memory_order_relaxed);
    m_bCaptureFailed.store(false, std::memory_order_relaxed);
    m_view.ArmCaptureFailureNotice();
    // No capture thread runs here: the state is the user-interface thread's.
    m_feedState.store(FeedState::Feeding, std::memory_order_relaxed);
    m_nBlocksArrived.store(0, std::memory_order_relaxed);
    m_nBlocksSeen = 0;
    m_nQuietTicks = 0;

    m_bCapturing.store(true, std::memory_order_release);
    const audio::CaptureStartResult result = m_capture.Start(device.id);
    if (result != audio::CaptureStartResult::Started) {
        m_bCapturing.store(false, std::memory_order_release);
        OfferDevicesAgain();
        ShowError(StartFailureText(result));
        return;
    }
    m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz);
}

void CTunerHostDlg::StopCapture()
{
    m_bCapturing.store(false, std::memory_order_release);
    // The count stays until the next start: report it for the capture that
    // ends here, not again when a stopped capture is stopped once more.
    const bool ending = m_capture.HasThread();
    m_capture.Stop();
    m_nQuietTicks = 0;
    // A capture the program ended is no failure to report any more, even
    // if its device failed on the way out.
    m_bCaptureFailed.store(false, std::memory_order_relaxed);
    m_view.DisarmCaptureFailureNotice();
    if (ending) {
        ReportOverruns();
    }
}

void CTunerHostDlg::ReportOverruns()
{
    // Audio the device lost while the program could not keep up; the reading
    // around each loss may have been off. Said once per capture, at its end.
    const std::uint64_t overruns = m_capture.OverrunCount();
    if (overruns > 0) {
        std::fprintf(stderr, "%s: Audio device \"%s\" overran %llu %s: audio was lost\n",
                     m_programName.c_str(), m_captureDevice.description.c_str(),
                     static_cast<unsigned long long>(overruns), overruns == 1 ? "time" : "times");
    }
}

void CTunerHostDlg::OnCaptureBlock(int frameCount, const int16_t* stereoFrames)
{
    if (!m_bCapturing.load(std::memory_order_acquire)) {
        return;
    }
    m_nBlocksArrived.fetch_add(1, std::memory_order_release);
    FeedState feeding = FeedState::Feeding;
    if (m_feedState.compare_exchange_strong(feeding, FeedState::Processing,
                                            std::memory_order_acquire)) {
        m_pluginWnd.Process(frameCount, stereoFrames);
        m_feedState.store(FeedState::Feeding, std::memory_order_release);
    }
}

void CTunerHostDlg::OnCaptureFailed(int error)
{
    m_nCaptureError.store(error, std::memory_order_relaxed);
    m_bCaptureFailed.store(true, std::memory_order_release);
    m_view.PostCaptureFailureNotice();
}

void CTunerHostDlg::OnCaptureFailureNotice()
{
    // A notice of a capture that has been stopped or replaced since says
    // nothing about the one running now.
    if (!m_bCaptureFailed.exchange(false, std::memory_order_acquire)) {
        return;
    }
    const int error = m_nCaptureError.load(std::memory_order_relaxed);
    const std::string description = m_captureDevice.description;
    StopCapture();
    OfferDevicesAgain();
    ShowError("Audio device \"" + description +
              "\" stopped working: " + audio::CaptureErrorText(error));
}

void CTunerHostDlg::OfferDevicesAgain()
{
    // Nothing records. The plug-in is switched off, so that its editor stops
    // showing the last reading of a device that is gone ("Not Active" from
    // the next idle on); the next start switches it on again.
    if (m_pluginWnd.IsResumed()) {
        m_pluginWnd.Suspend();
    }
    // The box says so, and every device, the one that failed included, is a
    // different row from the active one.
    m_deviceMenu = BuildDeviceMenuAfterFailure(m_devices);
    m_view.FillDeviceBox(m_deviceMenu);
    m_view.FocusDeviceBox();  // the next thing to do is to pick a device
}

void CTunerHostDlg::OnDeviceChosen(int row)
{
    // The "-- Audio select --" line picks nothing.
    if (row < 0 || row >= static_cast<int>(m_deviceMenu.entries.size())) {
        return;
    }
    const DeviceMenuEntry& entry = m_deviceMenu.entries[static_cast<size_t>(row)];
    if (entry.deviceId.empty()) {
        return;
    }
    StartCapture(audio::CaptureDevice{entry.deviceId, entry.text});
}

void CTunerHostDlg::OnTick()
{
    if (m_bCapturing.load(std::memory_order_relaxed)) {
        WatchAudioArrival();
    }
    m_pluginWnd.IdleEditor();
}

// Counted in ticks, not read from a clock: neither thread asks the system
// for the time, and a user-interface thread held up only lengthens the wait.
void CTunerHostDlg::WatchAudioArrival()
{
    const std::uint64_t arrived = m_nBlocksArrived.load(std::memory_order_acquire);
    const bool audioCame = arrived != m_nBlocksSeen;
    m_nBlocksSeen = arrived;
    m_nQuietTicks = audioCame ? 0 : m_nQuietTicks + 1;
    if (IsAudioStalled()) {
        SuspendWhileStalled();
        return;
    }
    // Audio flows, or has not been missing for long. Does nothing once
    // resumed; retries a resume that failed, and switches the plug-in on
    // again when audio came back after a stall.
    if (m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz)) {
        // Only out of Held: Processing is the capture thread's to end.
        FeedState held = FeedState::Held;
        m_feedState.compare_exchange_strong(held, FeedState::Feeding, std::memory_order_release,
                                            std::memory_order_relaxed);
    }
}

void CTunerHostDlg::SuspendWhileStalled()
{
    if (!m_pluginWnd.IsResumed()) {
        return;
    }
    // The capture thread may sit in the stalled device and return with a
    // block at any moment; while it is inside Process the exchange fails.
    FeedState feeding = FeedState::Feeding;
    const bool held =
        m_feedState.compare_exchange_strong(feeding, FeedState::Held, std::memory_order_acq_rel) ||
        feeding == FeedState::Held;
    if (held) {
        m_pluginWnd.Suspend();  // "Not Active" from the next idle on
    }
}

void CTunerHostDlg::OnPreciseChosen(bool precise)
{
    // Taken before the first attempt, which stops the capture.
    const bool recording = IsRecording();
    if (precise != m_bPrecise && !SwitchTuner(precise, recording)) {
        // The module cannot be used: back to the one that was running,
        // recording as before.
        SwitchTuner(!precise, recording);
    }
    m_view.ShowAnalysis(m_bPrecise);
}

bool CTunerHostDlg::LoadTuner(const std::string& modulePath)
{
    if (!m_pluginWnd.LoadPlugin(modulePath.c_str())) {
        ShowError("Could not load tuner module");
        return false;
    }
    m_editorPosition = m_view.LayOutAroundEditor(m_pluginWnd.GetEditorSize());
    if (!m_pluginWnd.OpenEditor(m_view, m_editorPosition.x, m_editorPosition.y)) {
        ShowError("Unable to display tuner module");
        m_pluginWnd.UnloadPlugin();
        return false;
    }
    return true;
}

// Exchanges the plug-in for the other tuner. The capture is stopped for the
// exchange (the plug-in must not be processing while it goes) and, when
// recordOn, started again on the same device, into the new one.
bool CTunerHostDlg::SwitchTuner(bool precise, bool recordOn)
{
    const audio::CaptureDevice device = m_captureDevice;
    if (m_capture.HasThread()) {
        StopCapture();
    }
    m_pluginWnd.UnloadPlugin();
    m_bPrecise = precise;

    const bool usable = LoadTuner(precise ? m_modules.precisePath : m_modules.standardPath);
    if (usable && precise) {
        ApplyReferencePitch();
    }
    if (usable && recordOn) {
        StartCapture(device);
    }
    return usable;
}

void CTunerHostDlg::ApplyReferencePitch()
{
    m_pluginWnd.SetParameterText(kReferenceParameter, ReferencePitchText(m_referenceHz).c_str());
}

void CTunerHostDlg::OnReferencePitchChosen()
{
    if (!m_bPrecise) {
        return;  // the standard tuner has no reference to set
    }
    float referenceHz = m_referenceHz;
    if (m_view.AskReferencePitch(referenceHz)) {
        m_referenceHz = referenceHz;
        ApplyReferencePitch();
    }
}

void CTunerHostDlg::ShowError(const std::string& text)
{
    // Also for whoever started the program from a terminal.
    std::fprintf(stderr, "%s: %s\n", m_programName.c_str(), text.c_str());
    m_view.ShowErrorBox(text);
}

}  // namespace host
