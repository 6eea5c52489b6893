// Readouts on audio time, for the front ends that keep the rhythm
// themselves (the LV2 plug-in, tuner-cli): readout k, k = 1, 2, ..., falls
// at k x intervalMs milliseconds of audio. Times are whole milliseconds and
// frames are counted in 64-bit integers, so the schedule does not drift
// however long the audio runs.
//
// One thread (the one that counts the frames); no allocation.
#pragma once

#include <cstdint>

#include "tuner/analysis/display/TunerConstants.hpp"

namespace tuner {

class ReadoutSchedule {
public:
    // sampleRateHz <= 0 schedules nothing; intervalMs below 1 counts as 1.
    explicit ReadoutSchedule(int64_t sampleRateHz, int64_t intervalMs = kReadoutIntervalMs);

    // The next readout falls at or before `frames` frames of audio.
    bool dueBy(int64_t frames) const;
    // The next readout falls strictly before `frames` frames of audio.
    bool dueBefore(int64_t frames) const;
    // How many frames after `frames` the next readout falls due: 0 when it
    // is due by then; INT64_MAX without a rate.
    int64_t framesUntilDue(int64_t frames) const;
    // The audio time of the next readout, in milliseconds.
    int64_t nextTimeMs() const { return nextReadout * intervalMs; }
    // On to the readout after the next one.
    void advance() { ++nextReadout; }
    // Past every readout due by `frames` frames; answers how many there were.
    int64_t advancePast(int64_t frames);
    // Back to the first readout, for audio that starts again at frame 0.
    void restart() { nextReadout = 1; }

private:
    const int64_t sampleRateHz;
    const int64_t intervalMs;
    int64_t nextReadout = 1;
};

}  // namespace tuner
