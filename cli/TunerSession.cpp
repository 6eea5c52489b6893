#include "TunerSession.hpp"

#include <utility>

namespace cli {

TunerSession::TunerSession(std::unique_ptr<tuner::TunerAnalysis> analysis, int rateHz,
                           int idleMilliseconds, OutcomeSink outcomeSink)
    : core(std::move(analysis)), schedule(rateHz, idleMilliseconds), sink(std::move(outcomeSink))
{
    core.setSampleRate(static_cast<float>(rateHz));
}

void TunerSession::runIdle()
{
    SessionOutcome outcome;
    outcome.timeMs = schedule.nextTimeMs();
    outcome.readout = core.readout();
    schedule.advance();
    sink(outcome);
}

void TunerSession::processBlock(const float* frames, int32_t count)
{
    if (count <= 0) {
        return;
    }
    const int64_t blockEnd = framesDelivered + count;
    // Readouts that fall strictly before this block ends run without it.
    while (schedule.dueBefore(blockEnd)) {
        runIdle();
    }
    core.processBlock(frames, nullptr, count);
    framesDelivered = blockEnd;
}

void TunerSession::finish()
{
    while (schedule.dueBy(framesDelivered)) {
        runIdle();
    }
}

}  // namespace cli
