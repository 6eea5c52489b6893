// The tuner's display, computed once per user-interface idle call.
//
// runPitchReadout maps the input level to the meter, advances the analyzer
// when a block is full, searches the block's autocorrelation for the period
// (PeriodSearch), smooths the frequency (FrequencySmoothing) and names the
// note (NoteNaming). Its result is plain data that the editor applies to its
// controls and tuner-cli prints; the display helpers below are shared by any
// analysis mode that fills the same two lines and needle.
//
// Statuses (first line, second line):
//   "Not" "Active"    the analyzer has no buffer (no sample rate yet)
//   "No"  "Signal"    the block's peak was below the level threshold
//   "Not" "Detected"  no usable function: none, its largest magnitude is 0,
//                     or it holds values that are not finite (NaN or
//                     infinite samples, or a function beyond float range)
//   "No"  "Peaks"     no peak after the first negative lag (e.g. a constant)
#pragma once

#include "tuner/analysis/NoteNaming.hpp"
#include "tuner/analysis/PitchAnalyzer.hpp"

namespace tuner {

enum class ReadoutKind { Nothing, Status, Reading };

struct ReadoutResult {
    float meterValue = 0.0f;  // every call: 0..1 for the level meter
    ReadoutKind kind = ReadoutKind::Nothing;
    char firstLine[32] = {};   // Status: first word ("No"); Reading: "F=439.9Hz"
    char secondLine[32] = {};  // Status: second word ("Signal"); Reading: "A  (4) -0%"
    float needleValue = 0.0f;  // Reading: unfolded c, 0 <= c < 100
    NoteReading note{};        // Reading only
};

// User-interface thread. Maps inputLevel to the meter, advances the analyzer,
// and on a reading updates shownFrequency (smoothing state); any status sets
// shownFrequency to 0. The caller resets its own inputLevel afterwards.
// Allocates nothing; at most one analysis per call. Every analysis ends with
// the analyzer collecting the next block.
// Notes are named against referenceHz (A4, see ReferencePitch.hpp).
ReadoutResult runPitchReadout(PitchAnalyzer& analyzer, float inputLevel, float& shownFrequency,
                              float referenceHz = kDefaultReferenceHz);

// --- Display helpers ---
// A status pair; kind Status, needle and note cleared.
void setStatus(ReadoutResult& result, const char* firstWord, const char* secondWord);
// A reading of the shown frequency: both lines, needle and note; kind
// Reading, named against referenceHz. A frequency without a name (not
// positive and finite) gives the status "Not" / "Detected" instead and
// returns false.
bool setReading(ReadoutResult& result, float shownFrequencyHz,
                float referenceHz = kDefaultReferenceHz);

}  // namespace tuner
