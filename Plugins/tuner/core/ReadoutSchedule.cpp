#include "tuner/core/ReadoutSchedule.hpp"

namespace tuner {

ReadoutSchedule::ReadoutSchedule(int64_t rateHz, int64_t intervalMilliseconds)
    : sampleRateHz(rateHz), intervalMs(intervalMilliseconds < 1 ? 1 : intervalMilliseconds)
{}

// readout x intervalMs / 1000 s against frames / rate, in integers.
bool ReadoutSchedule::dueBy(int64_t frames) const
{
    return sampleRateHz > 0 && nextReadout * intervalMs * sampleRateHz <= frames * 1000;
}

bool ReadoutSchedule::dueBefore(int64_t frames) const
{
    return sampleRateHz > 0 && nextReadout * intervalMs * sampleRateHz < frames * 1000;
}

int64_t ReadoutSchedule::framesUntilDue(int64_t frames) const
{
    if (sampleRateHz <= 0)
        return INT64_MAX;
    // The first whole frame at or after the readout's time.
    const int64_t dueAtFrame = (nextReadout * intervalMs * sampleRateHz + 999) / 1000;
    return dueAtFrame > frames ? dueAtFrame - frames : 0;
}

int64_t ReadoutSchedule::advancePast(int64_t frames)
{
    int64_t passed = 0;
    while (dueBy(frames)) {
        advance();
        ++passed;
    }
    return passed;
}

}  // namespace tuner
