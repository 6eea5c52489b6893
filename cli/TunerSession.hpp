// The tuner as the live system runs it, without the files and devices: blocks
// of mono frames go in as the effect receives them, and the readout runs as
// the editor's timer would, on audio time.
//
// Per block, the plug-in's own audio path (the analysis's feedBlock, without
// the pass-through): every frame goes to the analysis, and the block's peak
// is reported to the input level (a tuner::PeakHold, as the editor's). The readout k runs at k x idleMs
// milliseconds of audio and sees exactly the blocks that end at or before
// that time; it takes the input level, which starts again from 0. Times are
// integers in milliseconds, so the schedule has no rounding drift however
// long the input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "tuner/analysis/PeakHold.hpp"
#include "tuner/analysis/TunerAnalysis.hpp"

namespace cli {

struct SessionOutcome {
    int64_t timeMs = 0;  // audio time of the readout
    tuner::ReadoutResult readout;
};

class TunerSession {
public:
    using OutcomeSink = std::function<void(const SessionOutcome&)>;

    // analysis: not null, idle. sampleRateHz: the input's rate (an unusable
    // rate leaves the analysis inactive: the readouts then say "Not" /
    // "Active"). idleMs >= 1.
    TunerSession(std::unique_ptr<tuner::TunerAnalysis> analysis, int sampleRateHz, int idleMs,
                 OutcomeSink sink);

    // One block of frames, any length (0 does nothing). The readouts due
    // before the block ends run first, then the block is delivered.
    void processBlock(const float* frames, int32_t count);

    // End of input: runs the readouts due up to the end of the last block.
    void finish();

    int64_t getFramesDelivered() const { return framesDelivered; }

private:
    // True when readout number `index` falls at or before `frames` frames.
    bool idleDueBy(int64_t index, int64_t frames) const;
    // True when readout number `index` falls strictly before `frames` frames.
    bool idleFallsBefore(int64_t index, int64_t frames) const;
    void runIdle();

    std::unique_ptr<tuner::TunerAnalysis> analysis;
    const int64_t sampleRateHz;
    const int64_t idleMs;
    OutcomeSink sink;
    int64_t framesDelivered = 0;
    int64_t nextIdle = 1;
    tuner::PeakHold inputLevel;
    float shownFrequency = 0.0f;
};

}  // namespace cli
