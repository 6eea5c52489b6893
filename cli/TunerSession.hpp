// The tuner as the live system runs it, without the files and devices: blocks
// of mono frames go in as the effect receives them, and the readout runs as
// the editor's timer would, on audio time.
//
// Per block, the plug-in's own audio path (tuner::TunerCore, without the
// pass-through): every frame goes to the analysis, and the block's peak
// raises the input level. The readout k runs at k x idleMs milliseconds of
// audio (tuner::ReadoutSchedule) and sees exactly the blocks that end at or
// before that time; it takes the input level, which starts again from 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "tuner/core/ReadoutSchedule.hpp"
#include "tuner/core/TunerCore.hpp"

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
    // "Active"). idleMs >= 1. strum: null, or an idle strum analysis for a
    // session that may read strums (see setInstrument).
    TunerSession(std::unique_ptr<tuner::TunerAnalysis> analysis, int sampleRateHz, int idleMs,
                 OutcomeSink sink, std::unique_ptr<tuner::StrumAnalyzer> strum = nullptr);

    // The instrument readings are named against (ReadoutResult::instrument);
    // before the first block. readStrums, in a session given a strum
    // analysis: every readout also reads every string of the definition's
    // tuning (ReadoutResult::strum).
    void setInstrument(tuner::InstrumentDefinition definition, bool readStrums = false);

    // One block of frames, any length (0 does nothing). The readouts due
    // before the block ends run first, then the block is delivered.
    void processBlock(const float* frames, int32_t count);

    // End of input: runs the readouts due up to the end of the last block.
    void finish();

    int64_t getFramesDelivered() const { return framesDelivered; }

private:
    void runIdle();

    tuner::TunerCore core;
    tuner::ReadoutSchedule schedule;
    OutcomeSink sink;
    int64_t framesDelivered = 0;
};

}  // namespace cli
