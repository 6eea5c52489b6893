// Records from one wave-in device (WinMM) on a thread of its own and hands
// every returned buffer (CaptureFormat.hpp) to a CaptureSink.
//
// The device is the capture thread's alone: the thread opens it with
// CALLBACK_THREAD (the device posts MM_WIM_DATA with each filled buffer to
// the thread's own queue; wave-in may be called from such a thread, unlike
// from a waveInProc callback), prepares and queues the buffers, starts it,
// and releases it again in ReleaseDevice, the one place where it is reset,
// its buffers unprepared and it is closed. Start waits until the thread
// knows whether the device records. Two buffers of 4096 bytes (1024 stereo
// frames) circulate: the thread hands a returned one to the sink and queues
// it again, so that while the sink works the other one fills.
//
// Stop raises the stopping flag, which the thread reads before it hands a
// buffer to the sink and queues it again, and sets the stop event, which
// wakes the thread to release the device and end; Stop waits for it. So no
// buffer is queued once stopping has begun, and the handle is closed by
// the thread that queued the buffers, after its last use.
//
// Wave-in says nothing when a device stops working while it records (Wine's
// driver over ALSA, for one, answers nothing to a device that has gone: no
// error, no MM_WIM_CLOSE, the buffers just stay with the device). So a
// device that returns no buffer for kSilenceLimitMs while capturing counts
// as failed: the thread releases it, reports kSilentDeviceError through
// CaptureSink::OnCaptureFailed and ends.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "audio/CaptureFormat.hpp"
#include "audio/CaptureSink.hpp"
#include "audio/CaptureStartResult.hpp"

namespace audio {

class WaveInCapture {
public:
    static constexpr int kBufferCount = 2;
    // About 86 buffers' time: a device that is only slow gets there.
    static constexpr DWORD kSilenceLimitMs = 2000;
    // The error reported for a device silent that long; CaptureErrorText
    // names it. Outside wave-in's own error numbers.
    static constexpr int kSilentDeviceError = -1000;
    static constexpr int kBufferBytes = kBlockFrames * kChannels * kBitsPerSample / 8;  // 4096

    explicit WaveInCapture(CaptureSink& sink);
    ~WaveInCapture();  // Stop
    WaveInCapture(const WaveInCapture&) = delete;
    WaveInCapture& operator=(const WaveInCapture&) = delete;

    // Stops a running capture, then records from the device whose wave-in
    // id (0, 1, ...) deviceId spells. On any result but ThreadFailed a
    // capture thread exists afterwards; after a failure it ends by itself,
    // and Stop finds it ended. User-interface thread.
    CaptureStartResult Start(const std::string& deviceId);

    // Ends the capture and waits for the capture thread, which releases the
    // device first. Does nothing without a thread. User-interface thread.
    void Stop();

    bool HasThread() const { return m_hCaptureThread != nullptr; }

    // Whether no device is open and none of the buffers is prepared with
    // one: so before Start and after Stop, whatever ended the capture.
    // User-interface thread, without a capture thread (the thread owns the
    // device and the buffers while it runs).
    bool IsDeviceReleased() const;

    // Wave-in does not tell when a device dropped audio: the position it
    // reports counts only what reached the buffers, and a buffer comes back
    // late with no mark of what was lost meanwhile. Always 0.
    std::uint64_t OverrunCount() const { return 0; }

    // The capture format as WAVEFORMATEX: PCM, 2 channels, 44100 Hz, 16 bits.
    static WAVEFORMATEX CaptureFormat();

private:
    static DWORD WINAPI CaptureThreadProc(void* self);
    void RunCapture();
    CaptureStartResult OpenAndStart();
    bool WaitForStopOrSilence();
    void OnBufferReturned(WAVEHDR* header);
    void ReleaseDevice();
    void CloseThreadHandles();

    CaptureSink& m_sink;
    WAVEFORMATEX m_waveFormat;
    HANDLE m_hCaptureThread = nullptr;
    HANDLE m_hStartDone = nullptr;      // set by the thread once m_startResult holds
    HANDLE m_hStopRequested = nullptr;  // set by Stop; manual reset
    // Written by Start before the thread exists.
    bool m_bDeviceIdValid = false;
    UINT m_uDeviceId = 0;
    // Written by the thread before it sets m_hStartDone.
    CaptureStartResult m_startResult = CaptureStartResult::OpenFailed;
    std::atomic<bool> m_bStopping{false};  // set by Stop: no buffer goes to the sink or the device
    // The capture thread's while it runs, like the buffers.
    HWAVEIN m_hWaveIn = nullptr;
    WAVEHDR m_waveHeaders[kBufferCount] = {};
    char m_waveData[kBufferCount][kBufferBytes] = {};
};

}  // namespace audio
