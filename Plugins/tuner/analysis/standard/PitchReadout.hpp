// The tuner's display, computed once per user-interface idle call.
//
// runPitchReadout maps the input level to the meter, advances the analyzer
// when a block is full, searches the block's autocorrelation for the period
// (PeriodSearch), smooths the frequency (FrequencySmoothing) and names the
// note (NoteNaming) into a ReadoutResult.
//
// Its statuses:
//   NotActive    the analyzer has no buffer (no sample rate yet)
//   NoSignal     the block's peak was below the level threshold
//   NotDetected  no usable function: none, its largest magnitude is 0, or it
//                holds values that are not finite (NaN or infinite samples,
//                or a function beyond float range)
//   NoPeaks      no peak after the first negative lag (e.g. a constant)
#pragma once

#include "tuner/analysis/display/ReadoutResult.hpp"
#include "tuner/analysis/standard/PitchAnalyzer.hpp"

namespace tuner {

// User-interface thread. Maps inputLevel to the meter, advances the analyzer,
// and on a reading updates shownFrequency (smoothing state); any status sets
// shownFrequency to 0. The caller resets its own inputLevel afterwards.
// Allocates nothing; at most one analysis per call. Every analysis ends with
// the analyzer collecting the next block.
// Notes are named against referenceHz (A4, see ReferencePitch.hpp).
ReadoutResult runPitchReadout(PitchAnalyzer& analyzer, float inputLevel, float& shownFrequency,
                              float referenceHz = kDefaultReferenceHz);

}  // namespace tuner
