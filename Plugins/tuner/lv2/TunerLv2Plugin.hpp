// One instance of a tuner as an LV2 plug-in: the audio passes through bit
// for bit while the instance feeds its TunerCore, and every 100 ms of audio
// (a ReadoutSchedule on the frames fed) the instance has one readout made
// and publishes it on its output control ports (TunerPorts.hpp), where a
// host can show, record and automate it without any UI.
//
// The readout runs on the host's LV2 worker, never in run(): when 100 ms
// of frames have been fed, run() schedules one request (work:schedule)
// carrying the peak since the last one, unless a request is still pending;
// work() runs the readout and responds with its result, and
// workResponse() stores that into the ports. A host without a worker gets
// the audio and the level ports, and the reading ports stay at status
// "Not" "Active".
//
// An instance given a strum analysis (the precise tuner's) reads strums
// while its strum port is on in a tuning of at most seven strings: the
// worker's readout reads every string, and workResponse publishes them on
// the strings' ports.
//
// Threads, as LV2 defines them: the constructor, activate, deactivate and
// the destructor on the host's instantiation thread (they may allocate and
// lock); connectPort, run and workResponse on the audio thread (they
// allocate nothing, lock nothing and make no system call but the host's
// schedule_work); work on the host's worker thread, at any time, even
// while the instance is being deactivated.
#pragma once

#include <lv2/worker/worker.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "tuner/core/ReadoutSchedule.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace tuner {

class TunerLv2Plugin {
public:
    // analysis: the tuner's analysis, or null (the instance is then not
    // usable). hasPreciseTunerPorts: the instance has the precise tuner's
    // ports (the reference, the instrument's inputs and outputs).
    // schedule: the host's worker (work:schedule), or null without one.
    // strum: null, or an idle strum analysis for an instance with the
    // precise tuner's ports.
    TunerLv2Plugin(std::unique_ptr<TunerAnalysis> analysis, double sampleRateHz,
                   bool hasPreciseTunerPorts, const LV2_Worker_Schedule* schedule = nullptr,
                   std::unique_ptr<StrumAnalyzer> strum = nullptr);
    // Waits for a work() call in progress; a host calls no work() after.
    ~TunerLv2Plugin();
    TunerLv2Plugin(const TunerLv2Plugin&) = delete;
    TunerLv2Plugin& operator=(const TunerLv2Plugin&) = delete;

    bool isUsable() const { return core != nullptr; }

    void connectPort(uint32_t port, void* data);
    // Starts the analysis afresh; the next readout is asked for after
    // 100 ms. Work and responses from before are dropped.
    void activate();
    // Audio thread. frames may be 0. The input and output may be one buffer.
    void run(uint32_t frames);
    // Waits for a work() call in progress, then stops the analysis and
    // releases its buffers; work asked for before is dropped.
    void deactivate();

    // Worker thread: one readout for a request of run(), its result handed
    // to respond. A request from before the last activate or deactivate
    // is dropped without a readout.
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           uint32_t size, const void* data);
    // Audio thread (run's context): publishes a readout work() produced,
    // unless it is from before the last activate or deactivate.
    LV2_Worker_Status workResponse(uint32_t size, const void* body);

private:
    // The readout's state around the core's, in one place. The audio side
    // is run's and workResponse's (the core's input level, the schedule);
    // the worker side is work's (the core's readout and shown frequency),
    // under workerMutex. activation counts activates and deactivates;
    // activate and deactivate change it under workerMutex, never while run
    // or workResponse run.
    struct ReadoutState {
        explicit ReadoutState(double sampleRateHz) : schedule(int64_t(std::llround(sampleRateHz)))
        {}
        ReadoutSchedule schedule;            // audio side
        int64_t framesFed = 0;               // audio side: since activate
        bool requestPending = false;         // audio side: scheduled, no reply yet
        std::atomic<bool> replyLost{false};  // set by the worker side: respond failed
        uint32_t activation = 0;
    };

    void takeInstrumentChoice();
    void periodEnded();
    void writeOutputs();

    std::unique_ptr<TunerCore> core;
    const bool hasPreciseTunerPorts;
    const LV2_Worker_Schedule* const schedule;
    std::mutex workerMutex;  // work() against activate, deactivate, the destructor
    ReadoutState readout;
    lv2port::ReadoutPorts values;

    const float* input = nullptr;
    float* output = nullptr;
    const float* reference = nullptr;
    // The instrument's input ports, from kFirstInstrumentInput on, and the
    // strum port, which follows the instrument's outputs.
    const float*
        instrumentInputs[lv2port::kFirstInstrumentOutput - lv2port::kFirstInstrumentInput] = {};
    const float* strumInput = nullptr;
    // Audio side: the choice last handed to the core, packed; the core
    // rebuilds its instrument only when handed another one.
    uint32_t packedChoiceInCore;
    float* controls[lv2port::kPreciseTunerPortCount] = {};  // output controls by index
};

}  // namespace tuner
