// The hand-over ring between tuner-cli's capture thread and its main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "cli/BlockRing.hpp"

namespace {

// Fills a slot with frameCount copies of value and publishes it; false when full.
bool push(cli::BlockRing& ring, float value, int frameCount)
{
    float* slot = ring.beginWrite();
    if (slot == nullptr) {
        return false;
    }
    for (int i = 0; i < frameCount; ++i) {
        slot[i] = value;
    }
    ring.endWrite(frameCount);
    return true;
}

// The oldest block's first frame and its count, then frees it; false when empty.
bool pop(cli::BlockRing& ring, float& value, int& frameCount)
{
    const float* frames = ring.beginRead(frameCount);
    if (frames == nullptr) {
        return false;
    }
    value = frames[0];
    ring.endRead();
    return true;
}

TEST(BlockRing, HandsBlocksOverInOrderAndDropsWhatDoesNotFit)
{
    cli::BlockRing ring(3, 4);
    float value = 0.0f;
    int frames = 0;
    EXPECT_FALSE(pop(ring, value, frames)) << "a new ring is empty";

    EXPECT_TRUE(push(ring, 1.0f, 4));
    EXPECT_TRUE(push(ring, 2.0f, 2));
    EXPECT_TRUE(push(ring, 3.0f, 3));
    EXPECT_FALSE(push(ring, 4.0f, 4)) << "three slots are full";
    EXPECT_EQ(ring.getDroppedBlocks(), 1u);

    ASSERT_TRUE(pop(ring, value, frames));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(frames, 4);
    // The freed slot takes the next block, which comes out after the others.
    EXPECT_TRUE(push(ring, 5.0f, 1));
    const float expectedValues[] = {2.0f, 3.0f, 5.0f};
    const int expectedFrames[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pop(ring, value, frames)) << i;
        EXPECT_EQ(value, expectedValues[i]);
        EXPECT_EQ(frames, expectedFrames[i]);
    }
    EXPECT_FALSE(pop(ring, value, frames));
    EXPECT_EQ(ring.getDroppedBlocks(), 1u);
}

// A producer and a consumer at full speed: every block arrives whole, in
// order, or is counted as dropped; none is lost, torn or seen twice.
TEST(BlockRing, KeepsEveryBlockWholeBetweenTwoThreads)
{
    constexpr int kBlockFrames = 64;
    constexpr int kBlocks = 20000;
    cli::BlockRing ring(8, kBlockFrames);
    std::atomic<bool> producerDone{false};
    uint64_t refused = 0;

    std::thread producer([&] {
        for (int sequence = 0; sequence < kBlocks; ++sequence) {
            if (!push(ring, static_cast<float>(sequence), 1 + sequence % kBlockFrames)) {
                ++refused;
            }
            if (sequence % 1000 == 0) {
                std::this_thread::yield();  // let the ring run empty now and then
            }
        }
        producerDone.store(true, std::memory_order_release);
    });

    int received = 0;
    int lastSequence = -1;
    bool torn = false;
    for (;;) {
        const bool finished = producerDone.load(std::memory_order_acquire);
        int frames = 0;
        while (const float* block = ring.beginRead(frames)) {
            const int sequence = static_cast<int>(block[0]);
            ASSERT_GT(sequence, lastSequence) << "blocks arrive in order, each once";
            ASSERT_EQ(frames, 1 + sequence % kBlockFrames) << "block " << sequence;
            for (int i = 0; i < frames; ++i) {
                torn = torn || block[i] != block[0];
            }
            ring.endRead();
            lastSequence = sequence;
            ++received;
        }
        if (finished) {
            break;
        }
        if (received % 7 == 0) {
            std::this_thread::yield();  // and let it fill up
        }
    }
    producer.join();

    EXPECT_FALSE(torn) << "a block was read while it was written";
    EXPECT_EQ(ring.getDroppedBlocks(), refused);
    EXPECT_EQ(static_cast<uint64_t>(received) + refused, static_cast<uint64_t>(kBlocks));
    EXPECT_GT(received, 0);
}

}  // namespace
