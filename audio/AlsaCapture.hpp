// Records from one ALSA capture device on a thread of its own and hands every
// block (CaptureFormat.hpp) to a CaptureSink.
//
// Start opens and configures the device on the calling thread (so that its
// failures can be reported at once), then hands the running device to the
// capture thread, which from then on is the only one to touch it: it waits in
// poll() on the device's descriptors and an eventfd, reads, recovers from
// overruns, and closes the device when it ends. Stop wakes the thread and
// waits for it; it returns even when the device has stopped delivering.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "audio/CaptureFormat.hpp"
#include "audio/CaptureSink.hpp"
#include "audio/CaptureStartResult.hpp"

struct _snd_pcm;
struct pollfd;

namespace audio {

class CapturePacing;

class AlsaCapture {
public:
    // The capture thread's name, as /proc/PID/task/TID/comm shows it.
    static constexpr char kThreadName[] = "tonewise-audio";

    explicit AlsaCapture(CaptureSink& sink);
    ~AlsaCapture();  // Stop
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;

    // Stops a running capture, then records from the PCM named deviceId. On
    // any result but ThreadFailed a capture thread exists afterwards; after a
    // failure it ends by itself, and Stop finds it ended.
    CaptureStartResult Start(const std::string& deviceId);

    // Ends the capture thread and waits for it. Never hangs on the device: a
    // thread waiting for data is woken through its eventfd, and one stuck in a
    // blocking read inside an ALSA plug-in (the file plug-in reading a FIFO)
    // is interrupted with a signal until it notices. Does nothing without a
    // thread. User-interface thread.
    void Stop();

    bool HasThread() const { return m_thread.joinable(); }

    // Overruns (-EPIPE) met and recovered from since the last Start.
    std::uint64_t OverrunCount() const { return m_overruns.load(std::memory_order_relaxed); }

    // When the last block was handed to the sink: CLOCK_MONOTONIC in
    // nanoseconds, 0 before the first block since Start. Any thread; the
    // sink may read it inside OnCaptureBlock as that block's arrival time.
    // A caller that sees it stand still while the capture runs knows that
    // no audio arrives (a stalled device or sound server).
    std::int64_t LastBlockTimeNs() const { return m_lastBlockNs.load(std::memory_order_acquire); }

    // Whether the capture thread currently runs with SCHED_FIFO. It asks for
    // it only once the device has shown that it paces the reads (a device that
    // never blocks would otherwise starve the machine), and carries on at
    // normal priority where the system refuses.
    bool RunsRealTime() const { return m_realTime.load(std::memory_order_relaxed); }

    // The signal that interrupts a read stuck in a device plug-in. A handler
    // that does nothing is installed for it (without SA_RESTART) by the first
    // Start.
    static int InterruptSignal();

private:
    void ResetState();
    bool StartThread();
    void ThreadMain();
    _snd_pcm* WaitForHandOver();
    int CaptureLoop(_snd_pcm* pcm);
    int WaitForPcm(_snd_pcm* pcm, pollfd* fds, int pcmFds, unsigned short& revents);
    int ReadAvailable(_snd_pcm* pcm, unsigned short revents, int& filledFrames);
    void DeliverBlock(CapturePacing& pacing);
    void UpdateScheduling(bool paced);
    void RequestStop();
    void CloseDescriptors();

    CaptureSink& m_sink;
    std::thread m_thread;
    int m_wakeFd = -1;  // eventfd: "a device was handed over" or "stop"
    int m_doneFd = -1;  // eventfd: written by the thread as its last act
    std::atomic<_snd_pcm*> m_handedOverPcm{nullptr};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<std::uint64_t> m_overruns{0};
    std::atomic<std::int64_t> m_lastBlockNs{0};
    std::atomic<bool> m_realTime{false};
    bool m_reachesSoundServer = false;  // the device is a sound server's client; set by Start
    bool m_realTimeRefused = false;     // capture thread only
    int16_t m_block[kBlockFrames * kChannels] = {};  // capture thread only
};

}  // namespace audio
