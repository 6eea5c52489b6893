// The notes of a temperament against a reference pitch: the reference is A4
// in equal temperament (400 to 480 Hz), and the temperament moves each note
// by its pitch class's offset, the key's own note keeping 0. Just intonation
// on C at 440 Hz puts C4 at 261.63 Hz as equal temperament does, E4 at
// 5/4 of it, 327.03 Hz, and A4 at 5/3 of it, 436.04 Hz.
//
// Built on the control thread (build allocates); nearestNote and the
// frequency lookups allocate nothing and take no lock, for readout threads.
#pragma once

#include <optional>

#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/analysis/display/Temperament.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

// The note of the scale nearest a measured frequency, and how far off it is.
struct NearestNote {
    int noteNumber;  // A4 = 69
    double targetHz;
    double deviationCents;  // measured minus target; negative is flat
};

class TemperedScale {
public:
    // Refuses a reference outside 400 to 480 Hz.
    static ValueOrMessage<TemperedScale> build(const Temperament& temperament,
                                               float referenceHz = kDefaultReferenceHz);

    const Temperament& temperament() const { return temperament_; }
    float referenceHz() const { return referenceHz_; }

    // A note's place in cents above A4 in equal temperament at the
    // reference, its offset in the temperament included.
    double noteCentsFromReference(int noteNumber) const noexcept;
    double noteFrequencyHz(int noteNumber) const noexcept;
    // Where a frequency lies in cents above the reference; NaN unless the
    // frequency is a positive finite number.
    double centsFromReference(double frequencyHz) const noexcept;

    // The note nearest in cents; none unless frequencyHz is a positive
    // finite number. Halfway between two notes (to a billionth of a cent),
    // the lower one.
    std::optional<NearestNote> nearestNote(double frequencyHz) const noexcept;

private:
    TemperedScale(const Temperament& temperament, float referenceHz);

    Temperament temperament_;
    float referenceHz_;
    int notesSearchedEitherSide_;
};

}  // namespace tuner
