#include "audio/AlsaCapture.hpp"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "audio/Capture.hpp"
#include "audio/internal/AlsaDiagnostics.hpp"
#include "audio/internal/AlsaFormat.hpp"
#include "audio/internal/AlsaOpen.hpp"
#include "audio/internal/AlsaSoundServer.hpp"
#include "audio/internal/CapturePacing.hpp"

namespace audio {
namespace {

constexpr int kMaxPcmDescriptors = 8;
constexpr int kRealTimePriority = 20;
// How long Stop waits for the thread before (again) interrupting a read that
// an ALSA plug-in blocks in.
constexpr int kStopRetryMs = 20;

void IgnoreInterrupt(int) {}

void InstallInterruptHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = &IgnoreInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a blocking read must return EINTR
        sigaction(AlsaCapture::InterruptSignal(), &action, nullptr);
    });
}

std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Notify(int eventFd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(eventFd, &one, sizeof one);
}

void Drain(int eventFd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(eventFd, &count, sizeof count);
}

// The error a read would give in a device state that poll() flags.
snd_pcm_sframes_t ErrorOfState(snd_pcm_state_t state)
{
    switch (state) {
    case SND_PCM_STATE_XRUN:
        return -EPIPE;
    case SND_PCM_STATE_SUSPENDED:
        return -ESTRPIPE;
    case SND_PCM_STATE_DISCONNECTED:
        return -ENODEV;
    default:
        return -EIO;  // an error that cannot be waited out
    }
}

// Opens the device and makes it record in the capture format. On any result
// but Started the device is closed again and pcm is null.
CaptureStartResult OpenRecordingDevice(const std::string& deviceId, snd_pcm_t*& pcm)
{
    if (OpenCapturePcm(deviceId, pcm) < 0) {
        return CaptureStartResult::OpenFailed;
    }
    CaptureStartResult result = CaptureStartResult::Started;
    const int descriptors = snd_pcm_poll_descriptors_count(pcm);
    if (ConfigureCaptureFormat(pcm) < 0) {
        result = CaptureStartResult::PrepareFailed;
    } else if (ConfigureCaptureWakeUp(pcm) < 0 || descriptors <= 0 ||
               descriptors > kMaxPcmDescriptors) {
        result = CaptureStartResult::QueueFailed;
    } else if (snd_pcm_start(pcm) < 0) {
        result = CaptureStartResult::StartFailed;
    }
    if (result != CaptureStartResult::Started) {
        snd_pcm_close(pcm);
        pcm = nullptr;
    }
    return result;
}

static_assert(kDeviceDisconnected == -ENODEV && kSoundServerGone == -ECONNRESET,
              "the ALSA backend reports the system's codes for these");

// Errors that, from a sound server's client, mean its connection broke.
bool IsBrokenConnection(int error)
{
    switch (error) {
    case -EPIPE:
    case -EIO:
    case -ENODEV:
    case -ENOTCONN:
    case -ECONNRESET:
    case -EBADFD:
    case -ESTRPIPE:
    case -ESHUTDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string CaptureErrorText(int error)
{
    switch (error) {
    case kDeviceDisconnected:
        return "the device was disconnected";
    case kSoundServerGone:
        return "the sound server went away";
    case -ECONNREFUSED:
        return "its sound server is not running";
    default:
        return snd_strerror(error);
    }
}

int AlsaCapture::InterruptSignal()
{
    return SIGRTMIN + 4;
}

AlsaCapture::AlsaCapture(CaptureSink& sink) : m_sink(sink) {}

AlsaCapture::~AlsaCapture()
{
    Stop();
}

CaptureStartResult AlsaCapture::Start(const std::string& deviceId)
{
    Stop();
    SilenceAlsaDiagnostics();
    InstallInterruptHandler();
    ResetState();
    m_reachesSoundServer = IsSoundServerPcm(deviceId);  // read by the thread made next
    if (!StartThread()) {
        return CaptureStartResult::ThreadFailed;
    }
    // From here on a failure tells the waiting thread to end by itself.
    snd_pcm_t* pcm = nullptr;
    const CaptureStartResult result = OpenRecordingDevice(deviceId, pcm);
    if (result != CaptureStartResult::Started) {
        RequestStop();
        return result;
    }
    // The thread owns the device from now on; alsa-lib must not see two
    // threads on one handle.
    m_handedOverPcm.store(pcm, std::memory_order_release);
    Notify(m_wakeFd);
    return CaptureStartResult::Started;
}

void AlsaCapture::ResetState()
{
    m_stopRequested.store(false, std::memory_order_relaxed);
    m_handedOverPcm.store(nullptr, std::memory_order_relaxed);
    m_overruns.store(0, std::memory_order_relaxed);
    m_lastBlockNs.store(0, std::memory_order_relaxed);
    m_realTime.store(false, std::memory_order_relaxed);
    m_realTimeRefused = false;
}

bool AlsaCapture::StartThread()
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0 || m_doneFd < 0) {
        CloseDescriptors();
        return false;
    }
    try {
        m_thread = std::thread(&AlsaCapture::ThreadMain, this);
    } catch (const std::system_error&) {
        CloseDescriptors();
        return false;
    }
    return true;
}

void AlsaCapture::Stop()
{
    if (!m_thread.joinable()) {
        CloseDescriptors();
        return;
    }
    RequestStop();
    pollfd done{m_doneFd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&done, 1, kStopRetryMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            break;
        }
        if (ready == 0) {
            // Still running: it may sit in a read that only a signal ends.
            pthread_kill(m_thread.native_handle(), InterruptSignal());
        }
    }
    m_thread.join();
    CloseDescriptors();
    m_realTime.store(false, std::memory_order_relaxed);
}

void AlsaCapture::RequestStop()
{
    m_stopRequested.store(true, std::memory_order_release);
    Notify(m_wakeFd);
}

void AlsaCapture::CloseDescriptors()
{
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
    if (m_doneFd >= 0) {
        close(m_doneFd);
    }
    m_wakeFd = -1;
    m_doneFd = -1;
}

void AlsaCapture::ThreadMain()
{
    // A name that top -H and /proc show, so that the capture thread's own
    // share of the processor can be told from the program's.
    pthread_setname_np(pthread_self(), kThreadName);
    snd_pcm_t* pcm = WaitForHandOver();
    int error = 0;
    if (pcm != nullptr) {
        error = CaptureLoop(pcm);
        snd_pcm_close(pcm);
    }
    if (error < 0) {
        m_sink.OnCaptureFailed(m_reachesSoundServer && IsBrokenConnection(error) ? kSoundServerGone
                                                                                 : error);
    }
    Notify(m_doneFd);
}

snd_pcm_t* AlsaCapture::WaitForHandOver()
{
    pollfd wake{m_wakeFd, POLLIN, 0};
    for (;;) {
        if (m_stopRequested.load(std::memory_order_acquire)) {
            // A device handed over just before the stop is still ours to close.
            snd_pcm_t* pcm = m_handedOverPcm.exchange(nullptr, std::memory_order_acquire);
            if (pcm != nullptr) {
                snd_pcm_close(pcm);
            }
            return nullptr;
        }
        snd_pcm_t* pcm = m_handedOverPcm.exchange(nullptr, std::memory_order_acquire);
        if (pcm != nullptr) {
            return pcm;
        }
        if (poll(&wake, 1, -1) > 0) {
            Drain(m_wakeFd);
        }
    }
}

// Capture thread. Per wake-up: poll, then read and hand over each full block. Nothing here allocates,
// locks or logs; the ALSA read is the only call into the system besides the
// wait, and a scheduling change at most once per window of blocks.
int AlsaCapture::CaptureLoop(snd_pcm_t* pcm)
{
    pollfd fds[1 + kMaxPcmDescriptors] = {};
    fds[0] = pollfd{m_wakeFd, POLLIN, 0};
    const int pcmFds = snd_pcm_poll_descriptors(pcm, fds + 1, kMaxPcmDescriptors);
    if (pcmFds <= 0) {
        return pcmFds < 0 ? pcmFds : -EIO;
    }
    CapturePacing pacing(kBlockFrames, kSampleRateHz);
    pacing.Begin(MonotonicNs());
    int filledFrames = 0;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        unsigned short revents = 0;
        int result = WaitForPcm(pcm, fds, pcmFds, revents);
        // One wake-up may bring a whole period of two blocks: read on until
        // the device has no full block left.
        while (result > 0) {
            result = ReadAvailable(pcm, revents, filledFrames);
            // A read that a stop interrupted may have returned stale frames.
            if (result > 0 && m_stopRequested.load(std::memory_order_acquire)) {
                return 0;
            }
            if (result > 0) {
                DeliverBlock(pacing);
            }
        }
        if (result < 0) {
            return result;
        }
    }
    return 0;
}

// Waits until the device has frames or an error, or the thread is woken.
// Returns 1 with the device's revents when there is something to read, 0 to
// look at the stop request and wait again, or a negative error.
int AlsaCapture::WaitForPcm(snd_pcm_t* pcm, pollfd* fds, int pcmFds, unsigned short& revents)
{
    // Asked again before every wait, as snd_pcm_wait does: a device plug-in
    // may re-arm its descriptor here. PipeWire's leaves its descriptor
    // readable until it is asked, and a poll() on the old set returns at once,
    // over and over, with nothing to read: a thread spinning a whole core (and,
    // with real-time priority, the server's graph skipping cycles).
    const int refreshed = snd_pcm_poll_descriptors(pcm, fds + 1, static_cast<unsigned>(pcmFds));
    if (refreshed != pcmFds) {
        return refreshed < 0 ? refreshed : -EIO;
    }
    if (poll(fds, 1 + pcmFds, -1) < 0) {
        return errno == EINTR ? 0 : -errno;
    }
    if (fds[0].revents != 0) {
        Drain(m_wakeFd);
        return 0;
    }
    const int error = snd_pcm_poll_descriptors_revents(pcm, fds + 1, pcmFds, &revents);
    if (error < 0) {
        return error;
    }
    return (revents & (POLLIN | POLLERR)) != 0 ? 1 : 0;
}

// Reads what the device has into the block. Returns 1 when the block is full,
// 0 when it is not (or an overrun was recovered from), or a negative ALSA
// error that ends the capture.
int AlsaCapture::ReadAvailable(snd_pcm_t* pcm, unsigned short revents, int& filledFrames)
{
    snd_pcm_sframes_t got =
        snd_pcm_readi(pcm, m_block + filledFrames * kChannels,
                      static_cast<snd_pcm_uframes_t>(kBlockFrames - filledFrames));
    if (got == -EAGAIN && (revents & POLLERR) != 0) {
        // The device reports an error that the read does not name: its state does.
        got = ErrorOfState(snd_pcm_state(pcm));
    }
    if (got == -EAGAIN || got == -EINTR) {
        return 0;
    }
    if (got == -EPIPE || got == -ESTRPIPE) {
        if (got == -EPIPE) {
            m_overruns.fetch_add(1, std::memory_order_relaxed);
        }
        int error = snd_pcm_recover(pcm, static_cast<int>(got), 1);
        if (error == 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
            error = snd_pcm_start(pcm);
        }
        // The frames before the gap would make a block that never was.
        filledFrames = 0;
        return error < 0 ? error : 0;
    }
    if (got < 0) {
        return static_cast<int>(got);
    }
    filledFrames += static_cast<int>(got);
    if (filledFrames < kBlockFrames) {
        return 0;
    }
    filledFrames = 0;
    return 1;
}

void AlsaCapture::DeliverBlock(CapturePacing& pacing)
{
    const std::int64_t nowNs = MonotonicNs();
    m_lastBlockNs.store(nowNs, std::memory_order_release);
    m_sink.OnCaptureBlock(kBlockFrames, m_block);
    bool paced = false;
    if (pacing.OnBlock(nowNs, paced)) {
        UpdateScheduling(paced);
    }
}

void AlsaCapture::UpdateScheduling(bool paced)
{
    const bool realTime = m_realTime.load(std::memory_order_relaxed);
    if (paced && !realTime && !m_realTimeRefused) {
        sched_param param{};
        param.sched_priority = kRealTimePriority;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
            m_realTime.store(true, std::memory_order_relaxed);
        } else {
            m_realTimeRefused = true;  // EPERM for ordinary users: carry on as we are
        }
    } else if (!paced && realTime) {
        sched_param param{};
        param.sched_priority = 0;
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
        m_realTime.store(false, std::memory_order_relaxed);
    }
}

}  // namespace audio
