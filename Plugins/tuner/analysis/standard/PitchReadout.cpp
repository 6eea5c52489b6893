/*
 * Produces one display result per call from the input level and the analyzer's state. A full block
 * is analyzed, searched for a period, refined, smoothed against the frequency already shown and
 * turned into a reading. Each path that starts from a full block ends in restart(), since the
 * analyzer drops samples until then.
 */
#include "tuner/analysis/standard/PitchReadout.hpp"

#include "tuner/analysis/standard/FrequencySmoothing.hpp"
#include "tuner/analysis/display/LevelMeter.hpp"
#include "tuner/analysis/standard/PeriodSearch.hpp"

namespace tuner {
namespace {

void showStatus(ReadoutResult& result, float& shownFrequency, ReadoutStatus status)
{
    setStatus(result, status);
    // Forgetting the shown frequency makes the next reading appear at once instead of being
    // averaged with a stale one.
    shownFrequency = 0.0f;
}

// The analyzer is Ready: search its function, then give the buffer back.
void readPitch(PitchAnalyzer& analyzer, ReadoutResult& result, float& shownFrequency,
               float referenceHz)
{
    int32_t lagCount = 0;
    float maxAbs = 0.0f;
    const float* correlation = analyzer.getCorrelation(lagCount, maxAbs);
    if (!isUsableCorrelation(correlation, lagCount, maxAbs)) {
        showStatus(result, shownFrequency, ReadoutStatus::NotDetected);
        analyzer.restart();
        return;
    }
    const int32_t peakLag = findPeriodPeak(correlation, lagCount);
    if (peakLag == kNoLag) {
        showStatus(result, shownFrequency, ReadoutStatus::NoPeaks);
        analyzer.restart();
        return;
    }
    const HarmonicWalk walk = walkHarmonics(correlation, lagCount, peakLag);
    // Only the walk and the rate are needed from here on: the next block may
    // start collecting now.
    const float sampleRate = analyzer.getSampleRate();
    analyzer.restart();

    const float measuredHz = frequencyFromWalk(sampleRate, walk);
    const float shownHz = smoothShownFrequency(measuredHz, shownFrequency);
    // Only an accepted reading becomes the base for the next smoothing; otherwise the history is
    // cleared.
    if (setReading(result, shownHz, referenceHz)) {
        shownFrequency = shownHz;
    } else {
        shownFrequency = 0.0f;
    }
}

}  // namespace

ReadoutResult runPitchReadout(PitchAnalyzer& analyzer, float inputLevel, float& shownFrequency,
                              float referenceHz)
{
    ReadoutResult result;
    // Set before the state is examined, so every return carries a current meter value.
    result.meterValue = meterValueForLevel(inputLevel);

    const AnalyzerState state = analyzer.getState();
    if (state == AnalyzerState::Inactive) {
        showStatus(result, shownFrequency, ReadoutStatus::NotActive);
        return result;
    }
    // shownFrequency is kept here, so smoothing continues across the calls made while a block is
    // still filling.
    if (state != AnalyzerState::Full) {
        return result;  // collecting, or a block waits for restart elsewhere
    }
    // From Full this leads to NoSignal or Ready, so once NoSignal is handled below, readPitch()
    // finds a computed function.
    analyzer.analyze();
    if (analyzer.getState() == AnalyzerState::NoSignal) {
        showStatus(result, shownFrequency, ReadoutStatus::NoSignal);
        analyzer.restart();
        return result;
    }
    readPitch(analyzer, result, shownFrequency, referenceHz);
    return result;
}

}  // namespace tuner
