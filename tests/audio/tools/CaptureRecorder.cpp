// tonewise-capture-recorder DEVICE SECONDS FILE
//
// Records SECONDS of the capture format from DEVICE through the capture
// layer, as tunerhost and tuner-cli do, and writes the frames, interleaved
// signed 16-bit stereo, to FILE. On stdout it says how the capture ran:
//   realtime 0|1     whether the capture thread ran with SCHED_FIFO at the end
//   overruns N       the overruns the device reported
// Exit status 0, or 1 with a message on stderr. A tool for the tests that
// judge the captured audio itself.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/Capture.hpp"
#include "audio/CaptureFormat.hpp"
#include "audio/CaptureSink.hpp"

namespace {

class RecordingSink final : public audio::CaptureSink {
public:
    explicit RecordingSink(std::size_t frames) : m_samples(frames * audio::kChannels) {}

    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override
    {
        const std::size_t filled = m_filled.load(std::memory_order_relaxed);
        const std::size_t count =
            std::min(m_samples.size() - filled, static_cast<std::size_t>(frameCount) * 2);
        std::copy(stereoFrames, stereoFrames + count, m_samples.begin() + filled);
        m_filled.store(filled + count, std::memory_order_release);
    }
    void OnCaptureFailed(int error) override { m_error.store(error, std::memory_order_release); }

    bool full() const { return m_filled.load(std::memory_order_acquire) == m_samples.size(); }
    int error() const { return m_error.load(std::memory_order_acquire); }
    const std::vector<int16_t>& samples() const { return m_samples; }

private:
    std::vector<int16_t> m_samples;
    std::atomic<std::size_t> m_filled{0};
    std::atomic<int> m_error{0};
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "Usage: %s DEVICE SECONDS FILE\n", argv[0]);
        return 1;
    }
    RecordingSink sink(static_cast<std::size_t>(std::atoi(argv[2])) * audio::kSampleRateHz);
    audio::Capture capture(sink);
    if (capture.Start(argv[1]) != audio::CaptureStartResult::Started) {
        std::fprintf(stderr, "Cannot record from %s\n", argv[1]);
        return 1;
    }
    const timespec pause{0, 20 * 1000 * 1000};
    while (!sink.full() && sink.error() == 0) {
        nanosleep(&pause, nullptr);
    }
    const bool realTime = capture.RunsRealTime();
    capture.Stop();
    if (sink.error() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", argv[1],
                     audio::CaptureErrorText(sink.error()).c_str());
        return 1;
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    const std::vector<int16_t>& samples = sink.samples();
    const bool written =
        file != nullptr &&
        std::fwrite(samples.data(), sizeof samples[0], samples.size(), file) == samples.size() &&
        std::fclose(file) == 0;
    if (!written) {
        std::fprintf(stderr, "Cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("realtime %d\noverruns %llu\n", realTime ? 1 : 0,
                static_cast<unsigned long long>(capture.OverrunCount()));
    return 0;
}
