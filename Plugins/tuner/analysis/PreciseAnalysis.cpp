#include "tuner/analysis/PreciseAnalysis.hpp"

#include <cmath>
#include <new>

#include "tuner/analysis/HarmonicFit.hpp"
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
// The partials are measured over the note so far, up to this long a window
// (two overlapping stretches of two thirds of it each).
constexpr double kLongestWindowSeconds = 0.3;
// The stretches must hold this many periods for the partials to stand apart.
constexpr double kPeriodsPerStretch = 4.0;
// Longer stretches would add cost but little precision.
constexpr double kMostPeriodsPerStretch = 24.0;
constexpr int32_t kMostPartials = 8;
constexpr double kHighestPartialHz = 6000.0;
// A measured partial further than this share from n x the period's
// frequency is not that partial.
constexpr double kPartialTolerance = 0.03;
// A change of pitch larger than this (in semitones) starts a new note.
constexpr double kNewNoteSemitones = 0.3;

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
    longestWindow = static_cast<int32_t>(sampleRate * kLongestWindowSeconds);
    window.reset(new (std::nothrow) float[static_cast<size_t>(windowLength)]);
    longWindow.reset(new (std::nothrow) float[static_cast<size_t>(longestWindow)]);
    measured.reset(new (std::nothrow) Partial[kMostPartials]);
    if (!window || !longWindow || !measured || !ring.allocate(2 * longestWindow) ||
        !maxima.allocate(lagCount) || !difference.configure(windowLength, lagCount) ||
        !partials.allocate(longestWindow)) {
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
    longWindow.reset();
    measured.reset();
    partials.release();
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
    windowEnd = end;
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
    const double newNoteRatio = std::exp2(kNewNoteSemitones / 12.0);
    if (!(shownFrequency > 0.0f) || frequency > shownFrequency * newNoteRatio ||
        frequency < shownFrequency / newNoteRatio) {
        // A new note: it began at the latest halfway through this window.
        noteSince = windowEnd - static_cast<uint64_t>(difference.getWindowLength() / 2);
    }
    const float shown = static_cast<float>(fitOverTheNote(frequency, windowEnd));
    if (setReading(result, shown, getReferencePitch())) {
        shownFrequency = shown;
    } else {
        shownFrequency = 0.0f;
    }
}

// The first partial fitted over the partials measured across the note so
// far; the coarse frequency itself while the note is too young for the
// partials to stand apart, or when the fit does not confirm it.
double PreciseAnalysis::fitOverTheNote(double coarseHz, uint64_t end)
{
    const double period = sampleRate / coarseHz;
    const uint64_t age = end - noteSince;
    const int32_t length =
        age < static_cast<uint64_t>(longestWindow) ? static_cast<int32_t>(age) : longestWindow;
    int32_t stretch = (2 * length) / 3;
    if (stretch > kMostPeriodsPerStretch * period) {
        stretch = static_cast<int32_t>(kMostPeriodsPerStretch * period);
    }
    const int32_t hop = stretch / 2;
    if (stretch < kPeriodsPerStretch * period || hop < 1) {
        return coarseHz;
    }
    uint64_t copiedEnd = 0;
    if (!ring.copyLatest(longWindow.get(), stretch + hop, copiedEnd)) {
        return coarseHz;
    }
    partials.prepare(longWindow.get(), stretch, hop);
    const double highest = std::fmin(kHighestPartialHz, 0.45 * sampleRate);
    // Partials 1 to 4 where the coarse frequency puts them; the next four
    // where the fit of those predicts them, since a stiff string's upper
    // partials drift further from n x f than the phase advance can tell.
    int32_t count = 0;
    double firstHz = coarseHz;
    double inharmonicity = 0.0;
    for (int32_t base = 1; base <= kMostPartials; base += kPartialsPerPass) {
        int32_t numbers[kPartialsPerPass];
        double predicted[kPartialsPerPass];
        for (int k = 0; k < kPartialsPerPass; ++k) {
            numbers[k] = base + k;
            predicted[k] = partialFrequency(firstHz, inharmonicity, numbers[k]);
        }
        if (predicted[0] >= highest) {
            break;
        }
        Partial pass[kPartialsPerPass];
        partials.measure(numbers, predicted, sampleRate, pass);
        for (const Partial& partial : pass) {
            if (partial.frequency < highest &&
                std::fabs(partial.frequency / partial.number - coarseHz) <=
                    kPartialTolerance * coarseHz) {
                measured[count++] = partial;
            }
        }
        const double fittedSoFar = fitFirstPartial(measured.get(), count, &inharmonicity);
        if (fittedSoFar > 0.0) {
            firstHz = fittedSoFar;
        }
    }
    const double fitted = firstHz;
    const double newNoteRatio = std::exp2(kNewNoteSemitones / 12.0);
    if (!(fitted > coarseHz / newNoteRatio && fitted < coarseHz * newNoteRatio)) {
        return coarseHz;
    }
    return fitted;
}

}  // namespace tuner
