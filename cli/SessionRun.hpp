// The one loop of tuner-cli, for a file and for a device alike: the input's
// blocks of mono frames go through a TunerSession, and its outcomes go to an
// OutputFormat.
#pragma once

#include <cstdint>
#include <functional>

#include "Options.hpp"
#include "OutputFormat.hpp"

namespace cli {

using BlockConsumer = std::function<void(const float* frames, int32_t frameCount)>;

// Where a session's blocks come from.
class SessionInput {
public:
    enum class Step {
        More,    // feed again
        Ended,   // the input is over (its end, a stop request, a failure it reports itself)
        Broken,  // the input cannot go on, and what was read is not to be finished
    };

    virtual ~SessionInput() = default;
    virtual int sampleRateHz() const = 0;
    // Hands the blocks that are ready (none, one or several) to consume,
    // first waiting for them as the input needs.
    virtual Step feed(const BlockConsumer& consume) = 0;
    // After the session has taken a block: frames taken in all.
    virtual void blockTaken(int64_t framesDelivered) { (void)framesDelivered; }
    // Just before an outcome is written.
    virtual void beforeOutcome() {}
};

// Feeds input through a TunerSession (the analysis, reference and readout
// period of options) into output until the input ends, then runs the
// readouts due by the end of the last block and finishes the output. False,
// without those last readouts, when the input broke.
bool runSession(SessionInput& input, const Options& options, OutputFormat& output);

}  // namespace cli
