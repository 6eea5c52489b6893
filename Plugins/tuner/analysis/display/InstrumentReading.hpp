// A reading as the instrument tuner names it: the note (or, in a tuning,
// the string) nearest to the frequency in the chosen temperament, in
// scientific pitch notation, its target frequency and the deviation from
// it. Plain data, copied freely between threads.
#pragma once

namespace tuner {

struct InstrumentReading {
    int noteNumber = 0;           // the target's note, A4 = 69
    char noteText[8] = {};        // scientific pitch notation: "E2", "F#3"
    double targetHz = 0.0;        // the target in the temperament, offsets included
    float deviationCents = 0.0f;  // measured minus target; negative is flat
    int stringIndex = -1;         // in the tuning's written order; -1 when chromatic
    int stringNumber = 0;         // as players count: 1 is the last string listed; 0 chromatic
    int stringCount = 0;          // strings in the tuning; 0 when chromatic
};

}  // namespace tuner
