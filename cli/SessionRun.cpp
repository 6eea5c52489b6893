#include "SessionRun.hpp"

#include "TunerSession.hpp"

namespace cli {

bool runSession(SessionInput& input, int idleMs, OutputFormat& output)
{
    TunerSession session(input.sampleRateHz(), idleMs, [&](const SessionOutcome& outcome) {
        input.beforeOutcome();
        output.write(outcome);
    });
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
            session.finish();
            output.finish();
            return true;
        }
    }
}

}  // namespace cli
