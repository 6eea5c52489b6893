#include "LiveCapture.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "audio/StereoMix.hpp"

namespace cli {
namespace {

// Blocks SIGINT and SIGTERM on the calling thread for its lifetime; threads
// created meanwhile inherit the mask.
class StopSignalsBlocked {
public:
    StopSignalsBlocked()
    {
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    }
    ~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
    sigset_t previous;
};

}  // namespace

LiveCapture::LiveCapture()
    : ring(kRingBlocks, audio::kBlockFrames),
      wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      capture(*this)
{}

LiveCapture::~LiveCapture()
{
    stop();
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

audio::CaptureStartResult LiveCapture::start(const std::string& deviceId)
{
    failure.store(0, std::memory_order_relaxed);
    const StopSignalsBlocked blocked;
    return capture.Start(deviceId);
}

void LiveCapture::stop()
{
    capture.Stop();
}

void LiveCapture::drain(const std::function<void(const float* frames, int frameCount)>& consume)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timing.onMainThreadVisit(static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    int frameCount = 0;
    while (const float* frames = ring.beginRead(frameCount)) {
        consume(frames, frameCount);
        ring.endRead();
    }
}

// Capture thread, real-time: mixes into free slots, never waits for one.
void LiveCapture::OnCaptureBlock(int frameCount, const int16_t* stereoFrames)
{
    const int slotFrames = ring.getBlockFrames();
    bool dropped = false;
    for (int done = 0; done < frameCount; done += slotFrames) {
        const int count = frameCount - done < slotFrames ? frameCount - done : slotFrames;
        float* slot = ring.beginWrite();
        if (slot == nullptr) {
            dropped = true;  // counted by the ring
            continue;
        }
        audio::MixStereoToMono(stereoFrames + 2 * done, count, slot);
        ring.endWrite(count);
    }
    // The capture stamped this block's arrival just before handing it over.
    timing.onBlock(capture.LastBlockTimeNs(), dropped);
}

// Capture thread, after the capture loop has ended: posting is allowed here.
void LiveCapture::OnCaptureFailed(int error)
{
    failure.store(error < 0 ? error : -EIO, std::memory_order_release);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

}  // namespace cli
