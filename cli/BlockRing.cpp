#include "BlockRing.hpp"

namespace cli {

BlockRing::BlockRing(int slots, int framesPerBlock)
    : blockFrames(framesPerBlock < 1 ? 1 : framesPerBlock),
      slotCount(static_cast<uint64_t>(slots < 1 ? 1 : slots)),
      frames(slotCount * static_cast<uint64_t>(blockFrames)),
      frameCounts(slotCount, 0)
{}

float* BlockRing::beginWrite()
{
    const uint64_t next = published.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading every slot it has freed.
    if (next - freed.load(std::memory_order_acquire) >= slotCount) {
        droppedBlocks.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return frames.data() + (next % slotCount) * static_cast<uint64_t>(blockFrames);
}

void BlockRing::endWrite(int frameCount)
{
    const uint64_t next = published.load(std::memory_order_relaxed);
    frameCounts[next % slotCount] = frameCount;
    // Release: the slot's frames and count are visible before the slot is.
    published.store(next + 1, std::memory_order_release);
}

const float* BlockRing::beginRead(int& frameCount)
{
    const uint64_t oldest = freed.load(std::memory_order_relaxed);
    if (oldest == published.load(std::memory_order_acquire)) {
        return nullptr;
    }
    const uint64_t slot = oldest % slotCount;
    frameCount = frameCounts[slot];
    return frames.data() + slot * static_cast<uint64_t>(blockFrames);
}

void BlockRing::endRead()
{
    const uint64_t oldest = freed.load(std::memory_order_relaxed);
    // Release: reading the slot is finished before the producer may reuse it.
    freed.store(oldest + 1, std::memory_order_release);
}

}  // namespace cli
