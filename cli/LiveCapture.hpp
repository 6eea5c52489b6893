// Live input for tuner-cli: the capture of audio/, mixed to mono on the
// capture thread (as tunerhost mixes for the plug-in) and handed to the main
// thread through a BlockRing.
//
// The capture thread only mixes into a free slot and publishes it (or counts
// the block as dropped): no allocation, lock, output or system call. The main
// thread wakes on its own schedule (the capture thread never signals it while
// blocks flow), takes the waiting blocks with drain, and learns of a device
// failure from getFailure; the one wake-up the capture thread does send, on
// wakeFd, is after such a failure, when the capture is already over.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "BlockRing.hpp"
#include "LiveCaptureTiming.hpp"
#include "audio/Capture.hpp"

namespace cli {

class LiveCapture final : public audio::CaptureSink {
public:
    // How many captured blocks may wait for the main thread: about 1.5 s.
    static constexpr int kRingBlocks = 64;
    static constexpr int kSampleRateHz = static_cast<int>(audio::kSampleRateHz);

    LiveCapture();
    ~LiveCapture();  // stop

    LiveCapture(const LiveCapture&) = delete;
    LiveCapture& operator=(const LiveCapture&) = delete;

    // False when the wake-up descriptor cannot be made.
    bool isUsable() const { return wakeFd >= 0; }

    // Starts recording from the device. SIGINT and SIGTERM stay blocked on
    // the capture thread, so that they reach the main thread and never
    // interrupt a device read.
    audio::CaptureStartResult start(const std::string& deviceId);
    // Ends the capture thread and waits for it.
    void stop();

    // Main thread. Hands every waiting block, oldest first, to consume. Call
    // it on a steady schedule even when nothing waits: each call tells the
    // timing that the main thread keeps up.
    void drain(const std::function<void(const float* frames, int frameCount)>& consume);

    // Readable (an eventfd) once the device has failed.
    int getWakeFd() const { return wakeFd; }
    // 0 while the capture runs, else the negative error that ended it
    // (audio::CaptureErrorText names it).
    int getFailure() const { return failure.load(std::memory_order_acquire); }
    // Why blocks were dropped, and the longest stretch without audio.
    const LiveCaptureTiming& getTiming() const { return timing; }
    // Overruns the device reported (audio it lost) and the capture recovered from.
    uint64_t getOverruns() const { return capture.OverrunCount(); }

private:
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override;
    void OnCaptureFailed(int error) override;

    BlockRing ring;
    LiveCaptureTiming timing;
    std::atomic<int> failure{0};
    int wakeFd = -1;
    audio::Capture capture;  // last: its thread ends before the ring goes
};

}  // namespace cli
