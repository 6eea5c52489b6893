// An analysis that reads every string of a strummed chord at once, in a
// known tuning: the strum counterpart of TunerAnalysis, which front ends
// reach through the factory (createStrumAnalysis in AnalysisChoice.hpp).
//
// Threads, as for TunerAnalysis:
//   control thread   setSampleRate, start, stop (never during feedBlock or
//                    runReadout); these may allocate;
//   readout thread   configure, which may allocate and may run while
//                    feedBlock does (it changes the strings read, not the
//                    input collected), but never during runReadout;
//   audio thread     feedBlock: no allocation, no lock, no system call;
//   readout thread   runReadout.
// All memory is allocated by start and configure; feedBlock touches only
// what start made.
#pragma once

#include <cstdint>

#include "tuner/analysis/display/StrumReading.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace tuner {

class StrumAnalyzer {
public:
    StrumAnalyzer() = default;
    virtual ~StrumAnalyzer() = default;
    StrumAnalyzer(const StrumAnalyzer&) = delete;
    StrumAnalyzer& operator=(const StrumAnalyzer&) = delete;

    // --- Control thread ---
    // Restarts collection only when the rate differs from the current one.
    virtual void setSampleRate(float sampleRateHz) = 0;
    // (Re)allocates everything for the current rate and starts collecting.
    virtual void start() = 0;
    // Releases the buffers; readouts are then inactive.
    virtual void stop() = 0;
    // The strings to read from now on, with their targets. False (and no
    // strings) for a tuning of more than kMostStrumStrings strings or none.
    virtual bool configure(const TuningTargets& targets) = 0;

    // --- Audio thread ---
    // Hands frames samples of the input to the analysis.
    virtual void feedBlock(const float* block, int32_t frames) = 0;

    // --- Readout thread ---
    // Every string's reading for the input so far.
    virtual void runReadout(StrumReading& reading) = 0;
};

}  // namespace tuner
