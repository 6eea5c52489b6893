/*
 * Runs timed readouts between blocks of audio, with the count of delivered frames as the clock.
 * processBlock first runs the readouts that fall before the block's end, then feeds the block;
 * finish adds those due by the end of the last one.
 */
#include "TunerSession.hpp"

#include <utility>

namespace cli {

TunerSession::TunerSession(std::unique_ptr<tuner::TunerAnalysis> tunerAnalysis, int rateHz,
                           int idleMilliseconds, OutcomeSink outcomeSink)
    : analysis(std::move(tunerAnalysis)),
      sampleRateHz(rateHz),
      idleMs(idleMilliseconds < 1 ? 1 : idleMilliseconds),
      sink(std::move(outcomeSink))
{
    analysis->setSampleRate(static_cast<float>(rateHz));
}

bool TunerSession::idleDueBy(int64_t index, int64_t frames) const
{
    // index x idleMs / 1000 s <= frames / rate, in integers.
    return index * idleMs * sampleRateHz <= frames * 1000;
}

// At 48000 Hz and 50 ms, readout 1 falls on frame 2400. A block ending exactly there does not
// trigger it, so the readout runs later and sees that block.
bool TunerSession::idleFallsBefore(int64_t index, int64_t frames) const
{
    return index * idleMs * sampleRateHz < frames * 1000;
}

void TunerSession::runIdle()
{
    SessionOutcome outcome;
    outcome.timeMs = nextIdle * idleMs;
    outcome.readout = analysis->runReadout(inputLevel.take(), shownFrequency);
    ++nextIdle;
    sink(outcome);
}

void TunerSession::processBlock(const float* frames, int32_t count)
{
    if (count <= 0) {
        return;
    }
    const int64_t blockEnd = framesDelivered + count;
    // Readouts that fall strictly before this block ends run without it.
    while (sampleRateHz > 0 && idleFallsBefore(nextIdle, blockEnd)) {
        runIdle();
    }
    inputLevel.report(analysis->feedBlock(frames, count, nullptr));
    framesDelivered = blockEnd;
}

void TunerSession::finish()
{
    // The rate check matters: with a rate of 0 each readout would count as due and the loop would
    // not end.
    while (sampleRateHz > 0 && idleDueBy(nextIdle, framesDelivered)) {
        runIdle();
    }
}

}  // namespace cli
