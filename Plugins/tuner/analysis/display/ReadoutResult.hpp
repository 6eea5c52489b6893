// What one readout of an analysis gives the display, whichever analysis made
// it: the level meter's value and then nothing new, a status, or a reading.
// The editor applies it to its controls, the LV2 plug-in to its ports and
// tuner-cli prints it; it is plain data, copied freely between threads.
//
// Statuses, each shown as two words (first line, second line):
//   NotActive    "Not" "Active"    the analysis has no buffers (no sample
//                                  rate yet, or one it cannot work at)
//   NoSignal     "No"  "Signal"    the input's peak was below the level
//                                  threshold
//   NoPeaks      "No"  "Peaks"     no period to be found (e.g. a constant)
//   NotDetected  "Not" "Detected"  no usable pitch in the input
// The numbers are those the LV2 status port carries; Reading is a reading.
#pragma once

#include "tuner/analysis/display/InstrumentReading.hpp"
#include "tuner/analysis/display/NoteNaming.hpp"
#include "tuner/analysis/display/StrumReading.hpp"

namespace tuner {

enum class ReadoutKind { Nothing, Status, Reading };

enum class ReadoutStatus : int {
    NotActive = 0,
    NoSignal = 1,
    NoPeaks = 2,
    NotDetected = 3,
    Reading = 4,
};
inline constexpr int kReadoutStatusCount = 5;

// The two words a status is shown as; Reading has none ("" and "").
struct StatusWords {
    const char* firstWord;
    const char* secondWord;
};
StatusWords statusWords(ReadoutStatus status);

struct ReadoutResult {
    float meterValue = 0.0f;  // every call: 0..1 for the level meter
    ReadoutKind kind = ReadoutKind::Nothing;
    ReadoutStatus status = ReadoutStatus::NotActive;  // Status or Reading (Nothing: unset)
    char firstLine[32] = {};        // Status: first word ("No"); Reading: "F=439.9Hz"
    char secondLine[32] = {};       // Status: second word ("Signal"); Reading: "A  (4) -0%"
    float needleValueCents = 0.0f;  // Reading: unfolded, 0 <= c < 100
    NoteReading note{};             // Reading only
    // Reading only, where the front end's core names readings as the
    // instrument tuner does (see TunerCore): the nearest note or string in
    // the chosen temperament and tuning.
    bool hasInstrumentReading = false;
    InstrumentReading instrument{};
    // Every readout while a core reads strums (see TunerCore): each
    // string's reading, in the tuning's order.
    bool hasStrumReading = false;
    StrumReading strum{};
};

// A status; kind Status, its two words in the lines, needle and note cleared.
// Reading is not a status: it gives NotDetected.
void setStatus(ReadoutResult& result, ReadoutStatus status);

// A reading of the shown frequency: both lines, needle and note; kind
// Reading, named against referenceHz. A frequency without a name (not
// positive and finite) gives the status NotDetected instead and returns
// false.
bool setReading(ReadoutResult& result, float shownFrequencyHz,
                float referenceHz = kDefaultReferenceHz);

// A reading of a note already named (by nameNote, here or in another
// process): both lines, needle and note, the same as setReading gives for
// the frequency that note was named from. note.frequencyHz is taken to be
// shownFrequencyHz. The needle is the unfolded position above the semitone
// at or below the frequency: the deviation, or 100 plus a deviation below
// the note (its sign bit set, so -0 too), and 0 where that reaches 100.
// The caller sees to a note that can be named: noteIndex 0..11 and a
// deviation of -50..+50 cents.
void setNamedReading(ReadoutResult& result, float shownFrequencyHz, const NoteReading& note);

}  // namespace tuner
