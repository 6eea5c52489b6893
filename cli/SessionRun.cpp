/*
 * Runs one session: blocks go from the input through take into the session, and its outcomes
 * return through write to the output, until the input ends or breaks.
 */
#include "SessionRun.hpp"

#include <memory>
#include <utility>

#include "TunerSession.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"

namespace cli {

bool runSession(SessionInput& input, const Options& options, OutputFormat& output)
{
    std::unique_ptr<tuner::TunerAnalysis> analysis = tuner::createTunerAnalysis(options.analysis);
    // Set before the pointer is moved into the session.
    analysis->setReferencePitch(options.referenceHz);
    const auto write = [&](const SessionOutcome& outcome) {
        input.beforeOutcome();
        output.write(outcome);
    };
    TunerSession session(std::move(analysis), input.sampleRateHz(), options.idleMs, write,
                         options.strum ? tuner::createStrumAnalysis() : nullptr);
    session.setInstrument(options.instrument, options.strum);
    const BlockConsumer take = [&](const float* frames, int32_t frameCount) {
        session.processBlock(frames, frameCount);
        input.blockTaken(session.getFramesDelivered());
    };
    for (;;) {
        switch (input.feed(take)) {
        case SessionInput::Step::More:
            break;
        case SessionInput::Step::Broken:
            return false;
        case SessionInput::Step::Ended:
            // The session finishes first because it may still emit outcomes through write, and
            // output.finish must come after the last of them.
            session.finish();
            output.finish();
            return true;
        }
    }
}

}  // namespace cli
