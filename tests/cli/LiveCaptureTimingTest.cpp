// Why a live capture lost blocks: the main thread stayed away (the analysis
// fell behind), or it kept coming and the device delivered a backlog at once
// after a stall; and the longest stretch without any block.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cli/LiveCaptureTiming.hpp"

namespace {

using cli::LiveCaptureTiming;

constexpr int64_t kMs = 1000000;
constexpr int64_t kBlockNs = 23 * kMs;  // about one block of 1024 frames at 44.1 kHz

struct Event {
    int64_t atNs;
    enum { Block, DroppedBlock, Visit } kind;
};

struct Case {
    const char* name;
    std::vector<Event> events;
    uint64_t droppedInBursts;
    uint64_t droppedBehind;
    int64_t longestGapNs;
};

// Blocks every 23 ms from startNs on, the main thread visiting every 10 ms.
std::vector<Event> SteadyRun(int64_t startNs, int blocks)
{
    std::vector<Event> events;
    for (int i = 0; i < blocks; ++i) {
        events.push_back({startNs + i * kBlockNs, Event::Visit});
        events.push_back({startNs + i * kBlockNs + 10 * kMs, Event::Visit});
        events.push_back({startNs + i * kBlockNs + 1, Event::Block});
    }
    return events;
}

std::vector<Event> Joined(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LiveCaptureTiming, TellsABurstAfterAStallFromAnAnalysisThatFellBehind)
{
    const int64_t stallEndNs = 100 * kBlockNs + 3000 * kMs;
    // After a 3 s stall: the main thread visits, then 70 blocks arrive within
    // a millisecond and the ring takes only some of them.
    std::vector<Event> burst = {{stallEndNs - 5 * kMs, Event::Visit}};
    for (int i = 0; i < 70; ++i) {
        burst.push_back({stallEndNs + i * 10000, i < 64 ? Event::Block : Event::DroppedBlock});
    }
    // The main thread stops coming for a second while blocks keep arriving.
    std::vector<Event> behind;
    for (int i = 0; i < 50; ++i) {
        behind.push_back(
            {100 * kBlockNs + i * kBlockNs, i < 40 ? Event::Block : Event::DroppedBlock});
    }
    const Case cases[] = {
        {"steady", SteadyRun(kMs, 200), 0, 0, kBlockNs},
        {"burst after a stall", Joined(SteadyRun(kMs, 100), burst), 6, 0,
         stallEndNs - (kMs + 99 * kBlockNs + 1)},
        {"main thread away", Joined(SteadyRun(kMs, 100), behind), 0, 10, kBlockNs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveCaptureTiming timing;
        for (const Event& event : c.events) {
            if (event.kind == Event::Visit) {
                timing.onMainThreadVisit(event.atNs);
            } else {
                timing.onBlock(event.atNs, event.kind == Event::DroppedBlock);
            }
        }
        EXPECT_EQ(timing.getDroppedInBursts(), c.droppedInBursts);
        EXPECT_EQ(timing.getDroppedBehind(), c.droppedBehind);
        EXPECT_EQ(timing.getLongestGapNs(), c.longestGapNs);
    }
}

}  // namespace
