// The latest samples of the input, handed from the audio thread to the
// readout thread without a lock.
//
// The audio thread appends (write) into a power-of-two ring and publishes
// the running count of samples written. The reader copies the latest
// samples out (copyLatest) and then checks that the writer has not come
// round the ring and over the part it copied while it was copying; a copy
// that was overwritten is refused and tried again at the next readout.
//
// The check is a sequence lock on the count: before writing, the audio
// thread announces how far it is about to write (claimed), then writes the
// samples, each a release store, then publishes the count (written,
// release). The reader loads written (acquire), copies with acquire loads
// and then loads claimed: if the copy read any slot the writer had already
// overwritten, that slot's release store carries the writer's claim with
// it, and the claim shows that it reached into the copied span. The slots
// are atomics, so a torn race is impossible and a race is never undefined
// behaviour; on the usual processors release stores and acquire loads are
// plain stores and loads, and the sequence needs no fence (which thread
// checkers cannot follow).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tuner {

class SampleRing {
public:
    // The smallest ring that works: the writer claims a quarter of the ring
    // at a time, and a quarter must hold at least one sample.
    static constexpr int32_t kSmallestCapacity = 4;

    // Control thread: room for at least minimumCapacity samples (rounded up
    // to a power of two); false, holding nothing, when it cannot be had or
    // minimumCapacity is below kSmallestCapacity. Starts empty.
    bool allocate(int32_t minimumCapacity);
    void release();
    int32_t getCapacity() const { return capacity; }

    // Audio thread: appends count samples. No allocation, no lock, no
    // system call. Does nothing while nothing is allocated.
    void write(const float* samples, int32_t count);

    // Readout thread: copies the latest count samples, oldest first, into
    // destination, and sets endCount to the running count just after them.
    // False when fewer than count samples were ever written, count exceeds
    // half the ring, or the writer overwrote part of them during the copy.
    bool copyLatest(float* destination, int32_t count, uint64_t& endCount) const
    {
        return copyLatestInterrupted(destination, count, endCount, nullptr, nullptr);
    }

    // copyLatest, calling interrupt(context) (when not null) halfway through
    // the copy, after its first count / 2 samples: a test plays the writer
    // there, at the worst moment, without a second thread.
    bool copyLatestInterrupted(float* destination, int32_t count, uint64_t& endCount,
                               void (*interrupt)(void* context), void* context) const;

    // Readout thread: the number of samples written so far.
    uint64_t getWrittenCount() const { return written.load(std::memory_order_acquire); }

private:
    void writeChunk(const float* samples, int32_t count);
    void copySpan(float* destination, uint64_t begin, int32_t count) const;

    std::unique_ptr<std::atomic<float>[]> slots;
    int32_t capacity = 0;
    uint32_t mask = 0;
    std::atomic<uint64_t> claimed{0};
    std::atomic<uint64_t> written{0};

    static_assert(std::atomic<float>::is_always_lock_free, "the ring must never lock");
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the count must never lock");
};

}  // namespace tuner
