/*
 * Feeds audio blocks to the tuner core and fits the readouts between them by counting delivered
 * frames, not by a clock. The instrument is set before the first block, processBlock advances the
 * frame count, and finish runs what is still due. Each outcome reaches the sink synchronously,
 * inside one of those two calls.
 */
#include "TunerSession.hpp"

#include <utility>

namespace cli {

TunerSession::TunerSession(std::unique_ptr<tuner::TunerAnalysis> analysis, int rateHz,
                           int idleMilliseconds, OutcomeSink outcomeSink,
                           std::unique_ptr<tuner::StrumAnalyzer> strum)
    : core(std::move(analysis), std::move(strum)),
      schedule(rateHz, idleMilliseconds),
      sink(std::move(outcomeSink))
{
    core.setSampleRate(static_cast<float>(rateHz));
}

void TunerSession::setInstrument(tuner::InstrumentDefinition definition, bool readStrums)
{
    // The core keeps the strum mode of the choice set before a definition.
    tuner::InstrumentChoice choice;
    choice.strum = readStrums ? tuner::StrumMode::On : tuner::StrumMode::Off;
    core.setInstrumentChoice(choice);
    core.setInstrumentDefinition(std::move(definition));
}

void TunerSession::runIdle()
{
    SessionOutcome outcome;
    // The time is taken before the schedule advances, so the outcome carries this readout's own
    // time.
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
    // Unlike the loop in processBlock, this one also takes a readout that falls exactly on the end
    // of the last block.
    while (schedule.dueBy(framesDelivered)) {
        runIdle();
    }
}

}  // namespace cli
