#include "tuner/lv2/TunerLv2Plugin.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tuner/analysis/display/TunerAnalysis.hpp"

namespace tuner {
namespace {

// The readout's rhythm: every 100 ms of audio, as the VST editor's host
// calls its idle.
constexpr double kReadoutSeconds = 0.1;

int32_t readoutPeriodFor(double sampleRateHz)
{
    const double frames = std::round(sampleRateHz * kReadoutSeconds);
    return frames >= 1.0 && frames < 1.0e9 ? int32_t(frames) : 1;
}

}  // namespace

TunerLv2Plugin::TunerLv2Plugin(std::unique_ptr<TunerAnalysis> analysisToRun, double sampleRateHz,
                               bool hasReference)
    : analysis(std::move(analysisToRun)),
      hasReference(hasReference),
      readoutPeriodFrames(readoutPeriodFor(sampleRateHz)),
      framesToReadout(readoutPeriodFrames)
{
    if (analysis != nullptr)
        analysis->setSampleRate(float(sampleRateHz));
}

TunerLv2Plugin::~TunerLv2Plugin() = default;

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
        if (hasReference)
            reference = static_cast<const float*>(data);
        break;
    default:
        if (port < lv2port::kStandardPortCount)
            controls[port] = static_cast<float*>(data);
        break;
    }
}

void TunerLv2Plugin::activate()
{
    analysis->start();
    framesToReadout = readoutPeriodFrames;
    peak = 0.0f;
    shownFrequency = 0.0f;
}

void TunerLv2Plugin::deactivate()
{
    analysis->stop();
}

void TunerLv2Plugin::run(uint32_t frames)
{
    if (reference != nullptr)
        analysis->setReferencePitch(*reference);
    const bool hasAudio = input != nullptr && output != nullptr;
    for (uint32_t done = 0; done < frames;) {
        const int32_t chunk = int32_t(std::min<uint32_t>(frames - done, uint32_t(framesToReadout)));
        if (hasAudio) {
            const float chunkPeak = analysis->feedBlock(input + done, chunk, output + done);
            if (chunkPeak > peak)
                peak = chunkPeak;
        }
        done += uint32_t(chunk);
        framesToReadout -= chunk;
        if (framesToReadout == 0) {
            readout();
            framesToReadout = readoutPeriodFrames;
        }
    }
    writeOutputs();
}

void TunerLv2Plugin::readout()
{
    const ReadoutResult result = analysis->runReadout(peak, shownFrequency);
    lv2port::storeReadout(result, shownFrequency, peak, values);
    peak = 0.0f;
}

void TunerLv2Plugin::writeOutputs()
{
    const std::pair<uint32_t, float> outputs[] = {
        {lv2port::kFrequency, values.frequency}, {lv2port::kNote, values.note},
        {lv2port::kNoteName, values.noteName},   {lv2port::kOctave, values.octave},
        {lv2port::kDeviation, values.deviation}, {lv2port::kLevel, values.level},
        {lv2port::kLevelDbfs, values.levelDbfs}, {lv2port::kStatus, values.status},
    };
    for (const auto& [port, value] : outputs) {
        if (controls[port] != nullptr)
            *controls[port] = value;
    }
}

}  // namespace tuner
