// An instrument tuner's model: the target frequency of every string of a
// tuning (capo included) in a temperament against a reference pitch, and,
// for a measured frequency, the string nearest in cents and how far off it
// is. A string reads as itself however far out of tune it is while it stays
// the nearest: 70 cents flat reads -70 when the next string down is more
// than 140 cents below.
//
// Built on the control thread (build allocates); nearestString allocates
// nothing and takes no lock, for readout threads.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/analysis/display/TemperedScale.hpp"
#include "tuner/analysis/display/Temperament.hpp"
#include "tuner/analysis/display/Tuning.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

struct StringTarget {
    int noteNumber;  // the note the string sounds at, the capo included
    double frequencyHz;
    double centsFromReference;  // above A4 in equal temperament at the reference
};

// The string nearest a measured frequency, and how far off it is.
struct NearestString {
    std::size_t stringIndex;  // into the tuning's strings, in their written order
    int noteNumber;
    double targetHz;
    double deviationCents;  // measured minus target; negative is flat
};

class TuningTargets {
public:
    // Refuses a reference outside 400 to 480 Hz.
    static ValueOrMessage<TuningTargets> build(const Tuning& tuning, const Temperament& temperament,
                                               float referenceHz = kDefaultReferenceHz);

    const Tuning& tuning() const { return tuning_; }
    const TemperedScale& scale() const { return scale_; }
    // One per string, in the tuning's order.
    const std::vector<StringTarget>& targets() const { return targets_; }

    // The string nearest in cents; none unless frequencyHz is a positive
    // finite number. Halfway between two strings (to a billionth of a cent),
    // the lower one.
    std::optional<NearestString> nearestString(double frequencyHz) const noexcept;

private:
    TuningTargets(const Tuning& tuning, const TemperedScale& scale);

    Tuning tuning_;
    TemperedScale scale_;
    std::vector<StringTarget> targets_;
};

}  // namespace tuner
