// Tells a capture thread whether its device paces the reads, that is whether
// reading a stretch of audio takes a real share of that audio's duration.
// Only then may the thread run with real-time priority: a device that never
// blocks (a plain file, the "null" device) would let a SCHED_FIFO thread spin.
#pragma once

#include <cstdint>

namespace audio {

class CapturePacing {
public:
    // Blocks per judgement: 8 blocks of 1024 frames are about 186 ms at 44.1 kHz.
    static constexpr int kWindowBlocks = 8;

    CapturePacing(int blockFrames, unsigned sampleRateHz);

    // Starts a window at nowNs (a monotonic clock in nanoseconds).
    void Begin(std::int64_t nowNs);

    // Counts one block read at nowNs. At the end of each window returns true
    // and sets paced: the window took at least half its audio's duration.
    bool OnBlock(std::int64_t nowNs, bool& paced);

private:
    std::int64_t m_windowAudioNs;
    std::int64_t m_windowStartNs = 0;
    int m_blocksInWindow = 0;
};

}  // namespace audio
