/*
 * Samples pass from one writing thread to one reading thread through a power-of-two ring addressed
 * by running 64-bit counts, masked down to slot indices. A write goes out in chunks: claim, slots,
 * then published count. A copy starts from the published count and ends by testing the claim, so
 * it detects an overrun instead of preventing it. slots, capacity and mask are plain members, so
 * allocate and release must not overlap a write or a copy.
 */
#include "tuner/analysis/precise/SampleRing.hpp"

#include <new>

namespace tuner {

bool SampleRing::allocate(int32_t minimumCapacity)
{
    release();
    // The upper bound also keeps the doubling below from overflowing: size stops at 2^28 at most.
    // A request for 5 gives 8.
    if (minimumCapacity < kSmallestCapacity || minimumCapacity > (int32_t{1} << 28)) {
        return false;
    }
    int32_t size = kSmallestCapacity;
    while (size < minimumCapacity) {
        size *= 2;
    }
    slots.reset(new (std::nothrow) std::atomic<float>[static_cast<size_t>(size)]);
    if (!slots) {
        return false;
    }
    for (int32_t i = 0; i < size; ++i) {
        slots[i].store(0.0f, std::memory_order_relaxed);
    }
    capacity = size;
    mask = static_cast<uint32_t>(size - 1);
    claimed.store(0, std::memory_order_relaxed);
    written.store(0, std::memory_order_release);
    return true;
}

void SampleRing::release()
{
    slots.reset();
    capacity = 0;
    mask = 0;
    claimed.store(0, std::memory_order_relaxed);
    written.store(0, std::memory_order_release);
}

void SampleRing::write(const float* samples, int32_t count)
{
    if (!slots || samples == nullptr) {
        return;
    }
    // A quarter of the ring at a time, so that one claim never reaches
    // further than a reader's copy (at most half the ring) can tolerate.
    const int32_t chunk = capacity / 4;
    while (count > 0) {
        const int32_t part = count < chunk ? count : chunk;
        writeChunk(samples, part);
        samples += part;
        count -= part;
    }
}

void SampleRing::writeChunk(const float* samples, int32_t count)
{
    const uint64_t start = written.load(std::memory_order_relaxed);
    const uint64_t end = start + static_cast<uint64_t>(count);
    claimed.store(end, std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        // Dropping the count's high bits is harmless, as the capacity divides 2^32: with 8 slots,
        // sample 13 lands in slot 5.
        slots[static_cast<uint32_t>(start + static_cast<uint64_t>(i)) & mask].store(
            samples[i], std::memory_order_release);
    }
    written.store(end, std::memory_order_release);
}

bool SampleRing::copyLatestInterrupted(float* destination, int32_t count, uint64_t& endCount,
                                       void (*interrupt)(void* context), void* context) const
{
    // With 16 slots and a copy of 8, begin lies 8 behind the published count. Claims 4 or 8 past
    // that count give distances of 12 and 16 and pass; a third chunk gives 20 and the copy is
    // refused.
    if (!slots || count <= 0 || count > capacity / 2) {
        return false;
    }
    const uint64_t end = written.load(std::memory_order_acquire);
    if (end < static_cast<uint64_t>(count)) {
        return false;
    }
    // Set before the copy is checked, so endCount and destination mean something only when the
    // result is true.
    endCount = end;
    const uint64_t begin = end - static_cast<uint64_t>(count);
    const int32_t half = count / 2;
    copySpan(destination, begin, half);
    if (interrupt != nullptr) {
        interrupt(context);
    }
    copySpan(destination + half, begin + static_cast<uint64_t>(half), count - half);
    // The writer may have claimed up to begin + capacity without touching
    // a slot of the copy.
    return claimed.load(std::memory_order_relaxed) - begin <= static_cast<uint64_t>(capacity);
}

void SampleRing::copySpan(float* destination, uint64_t begin, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = slots[static_cast<uint32_t>(begin + static_cast<uint64_t>(i)) & mask].load(
            std::memory_order_acquire);
    }
}

}  // namespace tuner
