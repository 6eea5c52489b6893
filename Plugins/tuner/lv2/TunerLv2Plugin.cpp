#include "tuner/lv2/TunerLv2Plugin.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tuner {
namespace {

// What run() asks of the worker.
struct ReadoutRequest {
    uint32_t activation;
    float peak;  // largest |sample| since the last request
};

// What the worker answers, plain data the host copies: ReadoutResult holds
// no pointer but one to the analysis's constant note names.
struct ReadoutReply {
    uint32_t activation;
    float peak;
    float shownFrequency;
    ReadoutResult result;
};
static_assert(std::is_trivially_copyable_v<ReadoutRequest>, "the host copies requests");
static_assert(std::is_trivially_copyable_v<ReadoutReply>, "the host copies replies");

}  // namespace

TunerLv2Plugin::TunerLv2Plugin(std::unique_ptr<TunerAnalysis> analysisToRun, double sampleRateHz,
                               bool hasPreciseTunerPorts, const LV2_Worker_Schedule* schedule,
                               std::unique_ptr<StrumAnalyzer> strum)
    : hasPreciseTunerPorts(hasPreciseTunerPorts),
      schedule(schedule),
      readout(sampleRateHz),
      packedChoiceInCore(packInstrumentChoice(InstrumentChoice{}))
{
    if (analysisToRun == nullptr)
        return;
    core = std::make_unique<TunerCore>(std::move(analysisToRun), std::move(strum));
    core->setSampleRate(float(sampleRateHz));
}

TunerLv2Plugin::~TunerLv2Plugin()
{
    std::lock_guard<std::mutex> lock(workerMutex);
    ++readout.activation;
}

void TunerLv2Plugin::connectPort(uint32_t port, void* data)
{
    switch (port) {
    case lv2port::kInput:
        input = static_cast<const float*>(data);
        break;
    case lv2port::kOutput:
        output = static_cast<float*>(data);
        break;
    case lv2port::kReference:
        if (hasPreciseTunerPorts)
            reference = static_cast<const float*>(data);
        break;
    case lv2port::kStrum:
        if (hasPreciseTunerPorts)
            strumInput = static_cast<const float*>(data);
        break;
    default:
        if (port < lv2port::kStandardPortCount ||
            (hasPreciseTunerPorts && port >= lv2port::kFirstInstrumentOutput &&
             port < lv2port::kPreciseTunerPortCount))
            controls[port] = static_cast<float*>(data);
        else if (hasPreciseTunerPorts && port >= lv2port::kFirstInstrumentInput &&
                 port < lv2port::kFirstInstrumentOutput)
            instrumentInputs[port - lv2port::kFirstInstrumentInput] =
                static_cast<const float*>(data);
        break;
    }
}

void TunerLv2Plugin::activate()
{
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        core->start();
        ++readout.activation;
        core->clearShownFrequency();
        readout.replyLost.store(false, std::memory_order_relaxed);
    }
    readout.schedule.restart();
    readout.framesFed = 0;
    core->takeInputLevel();
    readout.requestPending = false;
}

void TunerLv2Plugin::deactivate()
{
    std::lock_guard<std::mutex> lock(workerMutex);
    ++readout.activation;
    core->stop();
}

void TunerLv2Plugin::run(uint32_t frames)
{
    if (reference != nullptr)
        core->setReferencePitch(*reference);
    if (hasPreciseTunerPorts)
        takeInstrumentChoice();
    const bool hasAudio = input != nullptr && output != nullptr;
    // In chunks that end where a readout falls due, so that each request
    // carries the peak of exactly its own stretch of audio.
    for (uint32_t done = 0; done < frames;) {
        const int64_t toDue = readout.schedule.framesUntilDue(readout.framesFed);
        const int32_t chunk =
            int32_t(std::min<int64_t>(frames - done, std::max<int64_t>(toDue, 1)));
        if (hasAudio)
            core->processBlock(input + done, output + done, chunk);
        done += uint32_t(chunk);
        readout.framesFed += chunk;
        if (readout.schedule.advancePast(readout.framesFed) > 0)
            periodEnded();
    }
    writeOutputs();
}

// Audio thread: the instrument's ports, an unconnected one at its default,
// handed to the core when they make another choice than the last.
void TunerLv2Plugin::takeInstrumentChoice()
{
    auto valueOf = [this](uint32_t port) {
        const float* value = instrumentInputs[port - lv2port::kFirstInstrumentInput];
        return value != nullptr ? *value : 0.0f;
    };
    const InstrumentChoice choice = lv2port::choiceOfPorts(
        {valueOf(lv2port::kTuning), valueOf(lv2port::kCapo), valueOf(lv2port::kTemperament),
         valueOf(lv2port::kKey), valueOf(lv2port::kDisplay),
         strumInput != nullptr ? *strumInput : 0.0f});
    const uint32_t packed = packInstrumentChoice(choice);
    if (packed == packedChoiceInCore)
        return;
    core->setInstrumentChoice(choice);
    packedChoiceInCore = packed;
}

// Audio thread, every 100 ms of audio: asks the worker for a readout, or,
// without a worker, publishes the level alone.
void TunerLv2Plugin::periodEnded()
{
    if (schedule == nullptr) {
        lv2port::storeLevel(core->takeInputLevel(), values);
        return;
    }
    if (readout.requestPending && readout.replyLost.exchange(false, std::memory_order_acquire))
        readout.requestPending = false;
    if (readout.requestPending)
        return;  // the input level goes on growing until the next request
    // Before scheduling: a host may run the work, and deliver its reply,
    // inside schedule_work.
    readout.requestPending = true;
    const ReadoutRequest request{readout.activation, core->takeInputLevel()};
    if (schedule->schedule_work(schedule->handle, sizeof request, &request) != LV2_WORKER_SUCCESS) {
        readout.requestPending = false;
        core->reportInputLevel(request.peak);
    }
}

LV2_Worker_Status TunerLv2Plugin::work(LV2_Worker_Respond_Function respond,
                                       LV2_Worker_Respond_Handle handle, uint32_t size,
                                       const void* data)
{
    ReadoutRequest request;
    if (data == nullptr || size != sizeof request)
        return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&request, data, sizeof request);
    // Held to the end: deactivate, activate and the destructor wait for the
    // readout and for respond.
    std::lock_guard<std::mutex> lock(workerMutex);
    if (request.activation != readout.activation)
        return LV2_WORKER_SUCCESS;  // from before: its analysis is gone or restarted
    ReadoutReply reply{request.activation, request.peak, 0.0f, ReadoutResult{}};
    reply.result = core->readout(request.peak);
    reply.shownFrequency = core->getShownFrequency();
    const LV2_Worker_Status status = respond(handle, sizeof reply, &reply);
    if (status != LV2_WORKER_SUCCESS)
        readout.replyLost.store(true, std::memory_order_release);
    return status;
}

LV2_Worker_Status TunerLv2Plugin::workResponse(uint32_t size, const void* body)
{
    ReadoutReply reply;
    if (body == nullptr || size != sizeof reply)
        return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&reply, body, sizeof reply);
    if (reply.activation != readout.activation)
        return LV2_WORKER_SUCCESS;
    readout.requestPending = false;
    lv2port::storeReadout(reply.result, reply.shownFrequency, reply.peak, values);
    writeOutputs();
    return LV2_WORKER_SUCCESS;
}

void TunerLv2Plugin::writeOutputs()
{
    const std::pair<uint32_t, float> outputs[] = {
        {lv2port::kFrequency, values.frequency},
        {lv2port::kNote, values.note},
        {lv2port::kNoteName, values.noteName},
        {lv2port::kOctave, values.octave},
        {lv2port::kDeviation, values.deviation},
        {lv2port::kLevel, values.level},
        {lv2port::kLevelDbfs, values.levelDbfs},
        {lv2port::kStatus, values.status},
        {lv2port::kString, values.stringNumber},
        {lv2port::kTargetNote, values.targetNote},
        {lv2port::kTargetFrequency, values.targetFrequency},
        {lv2port::kTargetDeviation, values.targetDeviation},
    };
    for (const auto& [port, value] : outputs) {
        if (controls[port] != nullptr)
            *controls[port] = value;
    }
    for (int number = 1; number <= kMostStrumStrings; ++number) {
        const std::size_t at = std::size_t(number - 1);
        if (float* sounding = controls[lv2port::stringSoundingPort(number)])
            *sounding = values.stringSounding[at];
        if (float* deviation = controls[lv2port::stringDeviationPort(number)])
            *deviation = values.stringDeviation[at];
    }
}

}  // namespace tuner
