#include "audio/WaveInCapture.hpp"

#include <cstdlib>

namespace audio {
namespace {

// A wave-in id written as a decimal number, e.g. "0"; false for anything else.
bool ParseDeviceId(const std::string& text, UINT& id)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = static_cast<UINT>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

WAVEFORMATEX WaveInCapture::CaptureFormat()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kChannels;
    format.nSamplesPerSec = kSampleRateHz;
    format.wBitsPerSample = kBitsPerSample;
    format.nBlockAlign = kChannels * kBitsPerSample / 8;
    format.nAvgBytesPerSec = kSampleRateHz * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

WaveInCapture::WaveInCapture(CaptureSink& sink) : m_sink(sink), m_waveFormat(CaptureFormat()) {}

WaveInCapture::~WaveInCapture()
{
    Stop();
}

CaptureStartResult WaveInCapture::Start(const std::string& deviceId)
{
    if (HasThread())
        Stop();
    // The thread's queue must exist before the device posts to it, or
    // before a failed start posts MM_WIM_CLOSE to end it: the thread makes
    // it first thing and says so.
    m_hQueueReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hQueueReady == nullptr)
        return CaptureStartResult::ThreadFailed;
    m_hCaptureThread =
        CreateThread(nullptr, 0, &WaveInCapture::CaptureThreadProc, this, 0, &m_dwCaptureThreadId);
    if (m_hCaptureThread == nullptr) {
        CloseHandle(m_hQueueReady);
        m_hQueueReady = nullptr;
        return CaptureStartResult::ThreadFailed;
    }
    WaitForSingleObject(m_hQueueReady, INFINITE);
    CloseHandle(m_hQueueReady);
    m_hQueueReady = nullptr;
    SetThreadPriority(m_hCaptureThread, THREAD_PRIORITY_ABOVE_NORMAL);

    UINT id = 0;
    if (!ParseDeviceId(deviceId, id)) {
        PostThreadMessageW(m_dwCaptureThreadId, MM_WIM_CLOSE, 0, 0);
        return CaptureStartResult::OpenFailed;
    }
    return OpenAndStart(id);
}

CaptureStartResult WaveInCapture::OpenAndStart(UINT deviceId)
{
    HWAVEIN device = nullptr;
    if (waveInOpen(&device, deviceId, &m_waveFormat, m_dwCaptureThreadId, 0, CALLBACK_THREAD) !=
        MMSYSERR_NOERROR) {
        m_hWaveIn.store(nullptr);
        PostThreadMessageW(m_dwCaptureThreadId, MM_WIM_CLOSE, 0, 0);
        return CaptureStartResult::OpenFailed;
    }
    m_hWaveIn.store(device);
    for (int i = 0; i < kBufferCount; ++i) {
        WAVEHDR& header = m_waveHeaders[i];
        header = WAVEHDR{};
        header.lpData = m_waveData[i];
        header.dwBufferLength = kBufferBytes;
        if (waveInPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) {
            ResetAndClose();
            return CaptureStartResult::PrepareFailed;
        }
        if (waveInAddBuffer(device, &header, sizeof header) != MMSYSERR_NOERROR) {
            ResetAndClose();
            return CaptureStartResult::QueueFailed;
        }
    }
    m_bCapturing.store(true, std::memory_order_release);
    if (waveInStart(device) != MMSYSERR_NOERROR) {
        m_bCapturing.store(false, std::memory_order_release);
        ResetAndClose();
        return CaptureStartResult::StartFailed;
    }
    return CaptureStartResult::Started;
}

void WaveInCapture::Stop()
{
    if (!HasThread())
        return;
    m_bCapturing.store(false, std::memory_order_release);
    ResetAndClose();
    WaitForSingleObject(m_hCaptureThread, INFINITE);
    CloseHandle(m_hCaptureThread);
    m_hCaptureThread = nullptr;
    m_dwCaptureThreadId = 0;
}

// Every queued buffer comes back to the thread, which releases it; closing
// sends the thread MM_WIM_CLOSE, which ends it. A buffer the thread queued
// again just before the flag was cleared makes the close fail: a second
// reset returns it, now for good. Should the device still refuse to close,
// the thread is told to end all the same, so that Stop never waits forever.
void WaveInCapture::ResetAndClose()
{
    HWAVEIN device = m_hWaveIn.exchange(nullptr);
    if (device == nullptr)
        return;
    MMRESULT closed = MMSYSERR_ERROR;
    for (int attempt = 0; attempt < 2 && closed != MMSYSERR_NOERROR; ++attempt) {
        waveInReset(device);
        closed = waveInClose(device);
    }
    if (closed != MMSYSERR_NOERROR)
        PostThreadMessageW(m_dwCaptureThreadId, MM_WIM_CLOSE, 0, 0);
}

DWORD WINAPI WaveInCapture::CaptureThreadProc(void* self)
{
    static_cast<WaveInCapture*>(self)->RunMessageLoop();
    return 0;
}

void WaveInCapture::RunMessageLoop()
{
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
    SetEvent(m_hQueueReady);
    for (;;) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kSilenceLimitMs, QS_ALLPOSTMESSAGE) ==
            WAIT_TIMEOUT) {
            // Nothing came back for that long. While a stop is under way the
            // device's MM_WIM_CLOSE is still to come; otherwise it has failed.
            if (m_bCapturing.exchange(false, std::memory_order_acq_rel)) {
                CloseSilentDevice();
                m_sink.OnCaptureFailed(kSilentDeviceError);
                return;
            }
            continue;
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == MM_WIM_DATA)
                OnBufferReturned(reinterpret_cast<WAVEHDR*>(message.lParam));
            else if (message.message == MM_WIM_CLOSE)
                return;
            // Anything else, the device's MM_WIM_OPEN included, is of no interest.
        }
    }
}

// Capture thread, once the capturing flag is taken: the buffers come back
// on the reset and are released here, the thread that queued them.
void WaveInCapture::CloseSilentDevice()
{
    HWAVEIN device = m_hWaveIn.exchange(nullptr);
    if (device == nullptr)
        return;  // Stop closes it
    waveInReset(device);
    for (WAVEHDR& header : m_waveHeaders)
        waveInUnprepareHeader(device, &header, sizeof header);
    waveInClose(device);
}

// Capture thread. A filled buffer goes to the sink and back to the device;
// after a stop it is released instead. Failures here only lose that buffer.
void WaveInCapture::OnBufferReturned(WAVEHDR* header)
{
    HWAVEIN device = m_hWaveIn.load();
    if (!m_bCapturing.load(std::memory_order_acquire)) {
        waveInUnprepareHeader(device, header, sizeof *header);
        return;
    }
    if (header->dwBytesRecorded > 0) {
        const int frames = int(header->dwBytesRecorded / (kChannels * kBitsPerSample / 8));
        m_sink.OnCaptureBlock(frames, reinterpret_cast<const int16_t*>(header->lpData));
    }
    waveInAddBuffer(device, header, sizeof *header);
}

}  // namespace audio
