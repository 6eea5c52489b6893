// The instrument tuner's naming of a frequency: chromatic (every note of the
// temperament) or a tuning (its strings), in a temperament on a key, against
// the reference pitch.
//
// An InstrumentDefinition is what the user chose, in full: a tuning or none,
// and a temperament, built in or not. An Instrument is that definition built
// against a reference; building allocates (control or readout thread, never
// the audio thread), naming does not.
#pragma once

#include <optional>
#include <string>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/InstrumentReading.hpp"
#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/analysis/display/TemperedScale.hpp"
#include "tuner/analysis/display/Temperament.hpp"
#include "tuner/analysis/display/Tuning.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

struct InstrumentDefinition {
    std::optional<Tuning> tuning;  // none: chromatic
    Temperament temperament;       // on its key

    // The built-in tuning (with its capo) and temperament (on its key) a
    // choice names; the display mode is not the instrument's.
    static InstrumentDefinition fromChoice(const InstrumentChoice& choice);
};

class Instrument {
public:
    // Refuses a reference outside 400 to 480 Hz.
    static ValueOrMessage<Instrument> build(const InstrumentDefinition& definition,
                                            float referenceHz = kDefaultReferenceHz);

    bool isChromatic() const { return !targets_.has_value(); }
    const TemperedScale& scale() const { return scale_; }
    // The strings' targets; null when chromatic.
    const TuningTargets* targets() const { return targets_ ? &*targets_ : nullptr; }
    // "chromatic", or the tuning's own name.
    const std::string& tuningName() const { return tuningName_; }

    // Names frequencyHz: the nearest string of the tuning, or the nearest
    // note. False, leaving reading alone, unless the frequency is a
    // positive finite number. No allocation, no lock.
    bool name(double frequencyHz, InstrumentReading& reading) const noexcept;

private:
    Instrument(TemperedScale scale, std::optional<TuningTargets> targets);

    TemperedScale scale_;
    std::optional<TuningTargets> targets_;
    std::string tuningName_;
};

}  // namespace tuner
