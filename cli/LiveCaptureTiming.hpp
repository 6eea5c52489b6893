// Why a live capture lost blocks, told from when blocks arrived and when the
// main thread last came for them. Blocks are lost at the ring between the
// two threads (BlockRing) when it is full, for one of two reasons:
//   - the main thread did not come for them (the analysis fell behind);
//   - the main thread came as usual, but the device delivered more at once
//     than the ring holds: audio that did not arrive for a while (a stalled
//     device or sound server) and then came all at once.
// It also keeps the longest time between two blocks: a stretch in which no
// audio arrived at all.
//
// onBlock runs on the capture thread, onMainThreadVisit on the main thread;
// both only read and write atomics. The counts may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace cli {

class LiveCaptureTiming {
public:
    // A main thread that has not come for blocks for this long has fallen
    // behind; a working one comes every 10 ms (LiveTuning's drain interval).
    static constexpr int64_t kMainThreadLateNs = 250 * 1000000LL;

    // Capture thread, per block: it arrived at arrivalNs (a monotonic clock)
    // and was dropped or not.
    void onBlock(int64_t arrivalNs, bool dropped);
    // Main thread, each time it looks for blocks, whether or not any wait.
    void onMainThreadVisit(int64_t nowNs);

    // Blocks dropped while the main thread kept coming: they came in a burst.
    uint64_t getDroppedInBursts() const { return droppedInBursts.load(std::memory_order_relaxed); }
    // Blocks dropped while the main thread stayed away.
    uint64_t getDroppedBehind() const { return droppedBehind.load(std::memory_order_relaxed); }
    // The longest time between two blocks, in nanoseconds (0 before two).
    int64_t getLongestGapNs() const { return longestGapNs.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> lastVisitNs{0};
    std::atomic<uint64_t> droppedInBursts{0};
    std::atomic<uint64_t> droppedBehind{0};
    std::atomic<int64_t> longestGapNs{0};
    int64_t lastArrivalNs = 0;  // capture thread only
};

}  // namespace cli
