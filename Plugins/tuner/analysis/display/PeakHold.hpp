// The input level on its way from the audio thread to the display: the
// largest block peak reported since the display last took it.
//
// The audio thread reports the peak of every block (report); once per
// readout the user-interface thread takes the value, which leaves 0 behind
// (take). One 32-bit float in a lock-free atomic, relaxed: the value is all
// that is handed over, it orders no other data. There is one reporting
// thread; a take between its compare and its store loses nothing, since the
// store then holds a peak larger than the one taken.
#pragma once

#include <atomic>

namespace tuner {

class PeakHold {
public:
    // Audio thread: keeps the larger of the held value and peak (a linear
    // magnitude, 1.0 = full scale). The compare is strict, so a NaN is never
    // held. No allocation, no lock.
    void report(float peak)
    {
        if (peak > level.load(std::memory_order_relaxed))
            level.store(peak, std::memory_order_relaxed);
    }

    // The reader: answers the largest peak since the last take and resets
    // the held value to 0 in the same step.
    float take() { return level.exchange(0.0f, std::memory_order_relaxed); }

    // The held value, left as it is.
    float current() const { return level.load(std::memory_order_relaxed); }

private:
    std::atomic<float> level{0.0f};

    static_assert(std::atomic<float>::is_always_lock_free,
                  "the audio thread must never wait on the level");
};

}  // namespace tuner
