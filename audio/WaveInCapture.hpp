// Records from one wave-in device (WinMM) on a thread of its own and hands
// every returned buffer (CaptureFormat.hpp) to a CaptureSink.
//
// Start makes the capture thread and waits until its message queue exists,
// then opens the device with CALLBACK_THREAD, so that the device posts its
// notifications to that queue: MM_WIM_DATA with each filled buffer,
// MM_WIM_CLOSE when it is closed. Two buffers of 4096 bytes (1024 stereo
// frames) circulate: the thread hands a returned one to the sink and queues
// it again, so that while the sink works the other one fills. Stop clears
// the capturing flag (returned buffers are then released, not queued),
// resets and closes the device, which ends the thread, and waits for it.
// The device, the thread and the flag are each touched by one thread at a
// time or atomic; no lock is taken.
//
// Wave-in says nothing when a device stops working while it records (Wine's
// driver over ALSA, for one, answers nothing to a device that has gone: no
// error, no MM_WIM_CLOSE, the buffers just stay with the device). So a
// device that returns no buffer for kSilenceLimitMs while capturing counts
// as failed: the thread resets and closes it, ends, and reports
// kSilentDeviceError through CaptureSink::OnCaptureFailed.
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

    // Ends the capture and waits for the capture thread. Does nothing
    // without a thread. User-interface thread.
    void Stop();

    bool HasThread() const { return m_hCaptureThread != nullptr; }

    // Wave-in does not tell when a device dropped audio: the position it
    // reports counts only what reached the buffers, and a buffer comes back
    // late with no mark of what was lost meanwhile. Always 0.
    std::uint64_t OverrunCount() const { return 0; }

    // The capture format as WAVEFORMATEX: PCM, 2 channels, 44100 Hz, 16 bits.
    static WAVEFORMATEX CaptureFormat();

private:
    static DWORD WINAPI CaptureThreadProc(void* self);
    void RunMessageLoop();
    void OnBufferReturned(WAVEHDR* header);
    void CloseSilentDevice();
    CaptureStartResult OpenAndStart(UINT deviceId);
    void ResetAndClose();

    CaptureSink& m_sink;
    WAVEFORMATEX m_waveFormat;
    HANDLE m_hCaptureThread = nullptr;
    DWORD m_dwCaptureThreadId = 0;
    HANDLE m_hQueueReady = nullptr;           // set by the thread once its queue exists
    std::atomic<HWAVEIN> m_hWaveIn{nullptr};  // read by the thread when it queues or releases
    std::atomic<bool> m_bCapturing{false};    // returned buffers are processed and queued again
    WAVEHDR m_waveHeaders[kBufferCount] = {};
    char m_waveData[kBufferCount][kBufferBytes] = {};
};

}  // namespace audio
