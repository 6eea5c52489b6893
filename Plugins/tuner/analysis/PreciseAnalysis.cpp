#include "tuner/analysis/PreciseAnalysis.hpp"

#include <cmath>
#include <new>

#include "tuner/analysis/LevelMeter.hpp"
#include "tuner/analysis/PeriodChoice.hpp"
#include "tuner/analysis/VoicingGate.hpp"

namespace tuner {
namespace {

// McLeod and Wyvill's constant: the period is the first key maximum of at
// least this share of the highest.
constexpr double kPeakThresholdRatio = 0.9;
// A multiple of the period enters the refinement only when its maximum is
// at least this share of the chosen one: lower ones are blurred by decay or
// by noise more than they help.
constexpr double kMultipleHeightRatio = 0.5;
// A readout analyses again only once this much new input has come in.
constexpr double kNewInputSeconds = 0.01;

float copyAndMeasurePeak(const float* input, float* output, int32_t frames)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float x = input[i];
        const float magnitude = std::fabs(x);
        if (magnitude > peak)
            peak = magnitude;
        output[i] = x;
    }
    return peak;
}

float measurePeak(const float* input, int32_t frames)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float magnitude = std::fabs(input[i]);
        if (magnitude > peak)
            peak = magnitude;
    }
    return peak;
}

void showStatus(ReadoutResult& result, float& shownFrequency, const char* firstWord,
                const char* secondWord)
{
    setStatus(result, firstWord, secondWord);
    shownFrequency = 0.0f;
}

}  // namespace

PreciseAnalysis::PreciseAnalysis(float threshold) : levelThreshold(threshold) {}

void PreciseAnalysis::setSampleRate(float rate)
{
    if (rate != sampleRate) {
        sampleRate = rate;
        start();
    }
}

void PreciseAnalysis::start()
{
    stop();
    if (!(sampleRate >= kLowestRateHz && sampleRate <= kHighestRateHz)) {
        return;
    }
    active = allocateForRate();
    if (!active) {
        stop();
    }
}

bool PreciseAnalysis::allocateForRate()
{
    // Lags up to one period of the lowest pitch (and the neighbour the
    // interpolation needs); the window holds two such periods, so every lag
    // sums at least one period of samples.
    const int32_t lagCount = static_cast<int32_t>(std::ceil(sampleRate / kLowestPitchHz)) + 2;
    const int32_t windowLength = 2 * lagCount;
    window.reset(new (std::nothrow) float[static_cast<size_t>(windowLength)]);
    if (!window || !ring.allocate(2 * windowLength) || !maxima.allocate(lagCount) ||
        !difference.configure(windowLength, lagCount)) {
        return false;
    }
    shortestLag = static_cast<int32_t>(sampleRate / kHighestPitchHz);
    newSamplesNeeded = static_cast<int32_t>(sampleRate * kNewInputSeconds);
    analysedUpTo = 0;
    return true;
}

void PreciseAnalysis::stop()
{
    active = false;
    ring.release();
    window.reset();
    difference.release();
    maxima.release();
    analysedUpTo = 0;
}

float PreciseAnalysis::feedBlock(const float* block, int32_t frames, float* passThrough)
{
    if (block == nullptr || frames <= 0)
        return 0.0f;
    const float peak = passThrough != nullptr && passThrough != block
                           ? copyAndMeasurePeak(block, passThrough, frames)
                           : measurePeak(block, frames);
    ring.write(block, frames);
    return peak;
}

ReadoutResult PreciseAnalysis::runReadout(float inputLevel, float& shownFrequency)
{
    ReadoutResult result;
    result.meterValue = meterValueForLevel(inputLevel);
    if (!active) {
        showStatus(result, shownFrequency, "Not", "Active");
        return result;
    }
    const int32_t length = difference.getWindowLength();
    const uint64_t written = ring.getWrittenCount();
    if (written < static_cast<uint64_t>(length) ||
        written - analysedUpTo < static_cast<uint64_t>(newSamplesNeeded)) {
        return result;  // nothing new yet
    }
    uint64_t end = 0;
    if (!ring.copyLatest(window.get(), length, end)) {
        return result;  // overwritten while copying: the next readout tries again
    }
    analysedUpTo = end;
    analyseWindow(result, shownFrequency);
    return result;
}

void PreciseAnalysis::analyseWindow(ReadoutResult& result, float& shownFrequency)
{
    const int32_t length = difference.getWindowLength();
    if (!(measurePeak(window.get(), length) >= levelThreshold)) {
        showStatus(result, shownFrequency, "No", "Signal");
        return;
    }
    if (!difference.compute(window.get())) {
        showStatus(result, shownFrequency, "Not", "Detected");
        return;
    }
    maxima.find(difference.values(), difference.getLagCount(), shortestLag);
    const PeriodEstimate estimate = choosePeriod(maxima, kPeakThresholdRatio);
    if (!estimate.found) {
        showStatus(result, shownFrequency, "Not", "Detected");
        return;
    }
    const double period =
        refinePeriod(maxima, estimate.period, kMultipleHeightRatio * estimate.clarity);
    const double frequency = sampleRate / period;
    if (!isVoiced(estimate.clarity, frequency, shownFrequency)) {
        showStatus(result, shownFrequency, "Not", "Detected");
        return;
    }
    const float shown = static_cast<float>(frequency);
    if (setReading(result, shown, getReferencePitch())) {
        shownFrequency = shown;
    } else {
        shownFrequency = 0.0f;
    }
}

}  // namespace tuner
