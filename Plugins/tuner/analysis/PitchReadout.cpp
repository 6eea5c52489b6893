/*
 * Turns one full block of the analyzer into what the tuner displays, one step per idle call.
 * runPitchReadout sets the meter, then goes further only when a block is Full: it has the analyzer
 * judge the block and passes a Ready one to readPitch, which searches the autocorrelation, smooths
 * the frequency and fills in the note. Each path that analyzes a block must end in restart(),
 * since the audio thread drops samples until the state is Collecting again. The caller keeps
 * shownFrequency between calls; it is the only smoothing state.
 */
#include "tuner/analysis/PitchReadout.hpp"

#include <cstdio>

#include "tuner/analysis/FrequencySmoothing.hpp"
#include "tuner/analysis/LevelMeter.hpp"
#include "tuner/analysis/PeriodSearch.hpp"

namespace tuner {
namespace {

void showStatus(ReadoutResult& result, float& shownFrequency, const char* firstWord,
                const char* secondWord)
{
    setStatus(result, firstWord, secondWord);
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
        showStatus(result, shownFrequency, "Not", "Detected");
        analyzer.restart();
        return;
    }
    const int32_t peakLag = findPeriodPeak(correlation, lagCount);
    if (peakLag == kNoLag) {
        showStatus(result, shownFrequency, "No", "Peaks");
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
    // On failure setReading has already written the status, so only the smoothing state is left to
    // clear, as showStatus does for the other statuses.
    if (setReading(result, shownHz, referenceHz)) {
        shownFrequency = shownHz;
    } else {
        shownFrequency = 0.0f;
    }
}

}  // namespace

void setStatus(ReadoutResult& result, const char* firstWord, const char* secondWord)
{
    result.kind = ReadoutKind::Status;
    // Words longer than 31 characters are cut to fit the 32-byte line, and the terminating null is
    // still written.
    std::snprintf(result.firstLine, sizeof result.firstLine, "%s", firstWord);
    std::snprintf(result.secondLine, sizeof result.secondLine, "%s", secondWord);
    result.needleValue = 0.0f;
    result.note = NoteReading{};
}

bool setReading(ReadoutResult& result, float shownFrequencyHz, float referenceHz)
{
    NoteReading note{};
    float needle = 0.0f;
    if (!nameNote(shownFrequencyHz, note, needle, referenceHz)) {
        setStatus(result, "Not", "Detected");
        return false;
    }
    result.kind = ReadoutKind::Reading;
    result.note = note;
    result.needleValue = needle;
    formatFrequencyLine(shownFrequencyHz, result.firstLine, sizeof result.firstLine);
    formatNoteLine(note, result.secondLine, sizeof result.secondLine);
    return true;
}

ReadoutResult runPitchReadout(PitchAnalyzer& analyzer, float inputLevel, float& shownFrequency,
                              float referenceHz)
{
    ReadoutResult result;
    result.meterValue = meterValueForLevel(inputLevel);

    const AnalyzerState state = analyzer.getState();
    if (state == AnalyzerState::Inactive) {
        showStatus(result, shownFrequency, "Not", "Active");
        return result;
    }
    // kind stays Nothing and shownFrequency keeps its value, so smoothing carries on across the
    // calls that fall between two blocks.
    if (state != AnalyzerState::Full) {
        return result;  // collecting, or a block waits for restart elsewhere
    }
    // The state was Full, so this leaves either NoSignal or Ready; past the check below, readPitch
    // can rely on Ready.
    analyzer.analyze();
    if (analyzer.getState() == AnalyzerState::NoSignal) {
        showStatus(result, shownFrequency, "No", "Signal");
        analyzer.restart();
        return result;
    }
    readPitch(analyzer, result, shownFrequency, referenceHz);
    return result;
}

}  // namespace tuner
