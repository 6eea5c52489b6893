/*
 * Sorts each dropped block by how recently the main thread last visited, and keeps the widest gap
 * between arrivals; a stored time of 0 means none yet.
 */
#include "LiveCaptureTiming.hpp"

namespace cli {

void LiveCaptureTiming::onBlock(int64_t arrivalNs, bool dropped)
{
    if (lastArrivalNs != 0 &&
        arrivalNs - lastArrivalNs > longestGapNs.load(std::memory_order_relaxed)) {
        // A plain load and store suffice: only onBlock, on one thread, writes this.
        longestGapNs.store(arrivalNs - lastArrivalNs, std::memory_order_relaxed);
    }
    lastArrivalNs = arrivalNs;
    if (!dropped) {
        return;
    }
    const int64_t visitNs = lastVisitNs.load(std::memory_order_relaxed);
    if (visitNs != 0 && arrivalNs - visitNs < kMainThreadLateNs) {
        droppedInBursts.fetch_add(1, std::memory_order_relaxed);
    } else {
        droppedBehind.fetch_add(1, std::memory_order_relaxed);
    }
}

void LiveCaptureTiming::onMainThreadVisit(int64_t nowNs)
{
    lastVisitNs.store(nowNs, std::memory_order_relaxed);
}

}  // namespace cli
