#include "audio/WaveInCapture.hpp"

#include <cstdlib>
#include <initializer_list>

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
    m_bDeviceIdValid = ParseDeviceId(deviceId, m_uDeviceId);
    m_bStopping.store(false, std::memory_order_relaxed);
    m_hStartDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hStopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hStartDone != nullptr && m_hStopRequested != nullptr)
        m_hCaptureThread =
            CreateThread(nullptr, 0, &WaveInCapture::CaptureThreadProc, this, 0, nullptr);
    if (m_hCaptureThread == nullptr) {
        CloseThreadHandles();
        return CaptureStartResult::ThreadFailed;
    }
    WaitForSingleObject(m_hStartDone, INFINITE);
    CloseHandle(m_hStartDone);
    m_hStartDone = nullptr;
    return m_startResult;
}

void WaveInCapture::Stop()
{
    if (!HasThread())
        return;
    m_bStopping.store(true, std::memory_order_release);
    SetEvent(m_hStopRequested);
    WaitForSingleObject(m_hCaptureThread, INFINITE);
    CloseThreadHandles();
}

void WaveInCapture::CloseThreadHandles()
{
    for (HANDLE* handle : {&m_hCaptureThread, &m_hStartDone, &m_hStopRequested}) {
        if (*handle != nullptr)
            CloseHandle(*handle);
        *handle = nullptr;
    }
}

bool WaveInCapture::IsDeviceReleased() const
{
    if (m_hWaveIn != nullptr)
        return false;
    for (const WAVEHDR& header : m_waveHeaders) {
        if (header.dwFlags & WHDR_PREPARED)
            return false;
    }
    return true;
}

DWORD WINAPI WaveInCapture::CaptureThreadProc(void* self)
{
    static_cast<WaveInCapture*>(self)->RunCapture();
    return 0;
}

// Capture thread, all of it: m_hStartDone is Start's until it is set, so
// it is not touched afterwards.
void WaveInCapture::RunCapture()
{
    // The device posts to this thread's queue, which must exist before the
    // device is opened.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    m_startResult = OpenAndStart();
    const bool started = m_startResult == CaptureStartResult::Started;
    SetEvent(m_hStartDone);
    if (!started)
        return;
    const bool stopped = WaitForStopOrSilence();
    ReleaseDevice();
    if (!stopped)
        m_sink.OnCaptureFailed(kSilentDeviceError);
}

// Capture thread. On a failure the device is released again.
CaptureStartResult WaveInCapture::OpenAndStart()
{
    if (!m_bDeviceIdValid)
        return CaptureStartResult::OpenFailed;
    for (int i = 0; i < kBufferCount; ++i) {
        m_waveHeaders[i] = WAVEHDR{};
        m_waveHeaders[i].lpData = m_waveData[i];
        m_waveHeaders[i].dwBufferLength = kBufferBytes;
    }
    if (waveInOpen(&m_hWaveIn, m_uDeviceId, &m_waveFormat, GetCurrentThreadId(), 0,
                   CALLBACK_THREAD) != MMSYSERR_NOERROR) {
        m_hWaveIn = nullptr;
        return CaptureStartResult::OpenFailed;
    }
    for (WAVEHDR& header : m_waveHeaders) {
        if (waveInPrepareHeader(m_hWaveIn, &header, sizeof header) != MMSYSERR_NOERROR) {
            ReleaseDevice();
            return CaptureStartResult::PrepareFailed;
        }
        if (waveInAddBuffer(m_hWaveIn, &header, sizeof header) != MMSYSERR_NOERROR) {
            ReleaseDevice();
            return CaptureStartResult::QueueFailed;
        }
    }
    if (waveInStart(m_hWaveIn) != MMSYSERR_NOERROR) {
        ReleaseDevice();
        return CaptureStartResult::StartFailed;
    }
    return CaptureStartResult::Started;
}

// Capture thread: hands the returned buffers on until Stop asks to end
// (true) or the device has returned nothing for kSilenceLimitMs (false).
// Stop's event comes first: buffers still in the queue then stay there.
bool WaveInCapture::WaitForStopOrSilence()
{
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &m_hStopRequested, FALSE, kSilenceLimitMs,
                                                      QS_ALLPOSTMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return true;
        if (woken != WAIT_OBJECT_0 + 1)
            return false;  // the silence, or a wait that cannot be made
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == MM_WIM_DATA)
                OnBufferReturned(reinterpret_cast<WAVEHDR*>(message.lParam));
            // Anything else, the device's MM_WIM_OPEN included, is of no interest.
        }
    }
}

// Capture thread. A filled buffer goes to the sink and back to the device,
// unless stopping has begun: then it stays out for ReleaseDevice. A failure
// to queue it only loses that buffer.
void WaveInCapture::OnBufferReturned(WAVEHDR* header)
{
    if (m_bStopping.load(std::memory_order_acquire))
        return;
    if (header->dwBytesRecorded > 0) {
        const int frames = int(header->dwBytesRecorded / (kChannels * kBitsPerSample / 8));
        m_sink.OnCaptureBlock(frames, reinterpret_cast<const int16_t*>(header->lpData));
    }
    if (m_bStopping.load(std::memory_order_acquire))
        return;
    waveInAddBuffer(m_hWaveIn, header, sizeof *header);
}

// Capture thread, the one place the device is let go, whatever ended the
// capture. waveInReset stops it and marks every queued buffer done (their
// MM_WIM_DATA messages die with the thread's queue); a buffer must be
// unprepared with the handle it was prepared with, before that handle is
// closed; a device with buffers still queued refuses to close.
void WaveInCapture::ReleaseDevice()
{
    if (m_hWaveIn == nullptr)
        return;
    waveInReset(m_hWaveIn);
    for (WAVEHDR& header : m_waveHeaders) {
        if (header.dwFlags & WHDR_PREPARED)
            waveInUnprepareHeader(m_hWaveIn, &header, sizeof header);
    }
    waveInClose(m_hWaveIn);
    m_hWaveIn = nullptr;
}

}  // namespace audio
