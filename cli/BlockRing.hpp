// A single-producer, single-consumer ring of fixed-size blocks of mono float
// frames: the hand-over from the capture thread to the thread that runs the
// readout.
//
// The producer fills the slot beginWrite gives and publishes it with
// endWrite; the consumer reads the oldest published slot through beginRead
// and gives it back with endRead. Each side owns one index: written with
// release, read by the other side with acquire, so a published slot's frames
// are complete when the consumer sees it, and a slot is rewritten only after
// the consumer has given it back. When every slot is taken the producer's
// block is dropped and counted: the capture must never wait.
//
// All memory is allocated by the constructor. beginWrite, endWrite,
// beginRead and endRead neither allocate, lock nor call the system.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace cli {

class BlockRing {
public:
    // slotCount >= 1 slots of blockFrames >= 1 frames each.
    BlockRing(int slotCount, int blockFrames);

    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    int getBlockFrames() const { return blockFrames; }

    // Producer. A free slot of getBlockFrames() frames, or null when the ring
    // is full (the block is then counted as dropped and must not be written).
    float* beginWrite();
    // Producer, after a non-null beginWrite: publishes the slot holding
    // frameCount frames (0 < frameCount <= getBlockFrames()).
    void endWrite(int frameCount);

    // Consumer. The oldest published slot and its frame count, or null when
    // none is waiting.
    const float* beginRead(int& frameCount);
    // Consumer, after a non-null beginRead: frees that slot.
    void endRead();

    // Blocks refused by a full ring since construction. Any thread.
    uint64_t getDroppedBlocks() const { return droppedBlocks.load(std::memory_order_relaxed); }

private:
    const int blockFrames;
    const uint64_t slotCount;
    std::vector<float> frames;     // slotCount x blockFrames
    std::vector<int> frameCounts;  // per slot, written before the slot is published
    // Blocks published (producer) and blocks freed (consumer) since construction;
    // slot = count mod slotCount. 64 bits never wrap in practice.
    std::atomic<uint64_t> published{0};
    std::atomic<uint64_t> freed{0};
    std::atomic<uint64_t> droppedBlocks{0};
};

}  // namespace cli
