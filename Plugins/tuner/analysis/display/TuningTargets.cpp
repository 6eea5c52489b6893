/*
 * Works out each string's target once, at construction, and then answers readings by comparing
 * cents. The reference is checked by TemperedScale::build, whose refusal is passed on. Later
 * readings use the stored targets, so another capo, temperament or reference needs a new build.
 */
#include "tuner/analysis/display/TuningTargets.hpp"

#include <cmath>

namespace tuner {
namespace {

// As TemperedScale's: two distances this close are equal.
constexpr double kTieCents = 1e-9;

}  // namespace

ValueOrMessage<TuningTargets>
TuningTargets::build(const Tuning& tuning, const Temperament& temperament, float referenceHz)
{
    ValueOrMessage<TemperedScale> scale = TemperedScale::build(temperament, referenceHz);
    if (!scale)
        return refusedValue<TuningTargets>(scale.message);
    return acceptedValue(TuningTargets(tuning, *scale.value));
}

TuningTargets::TuningTargets(const Tuning& tuning, const TemperedScale& scale)
    : tuning_(tuning), scale_(scale)
{
    targets_.reserve(tuning.strings().size());
    for (std::size_t i = 0; i < tuning.strings().size(); ++i) {
        const int note = tuning.targetNoteNumber(i);
        // The temperament's offset is that of the sounding note, capo included. In equal
        // temperament "B3-2" lies at -1000 - 2 = -1002 cents.
        const double cents = scale.noteCentsFromReference(note) + tuning.strings()[i].offsetCents;
        targets_.push_back(StringTarget{note, scale.referenceHz() * ratioOfCents(cents), cents});
    }
}

std::optional<NearestString> TuningTargets::nearestString(double frequencyHz) const noexcept
{
    const double cents = scale_.centsFromReference(frequencyHz);
    if (std::isnan(cents) || targets_.empty())
        return std::nullopt;
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < targets_.size(); ++i) {
        const double distance = std::fabs(cents - targets_[i].centsFromReference);
        const double nearestDistance = std::fabs(cents - targets_[nearest].centsFromReference);
        const bool tie = std::fabs(distance - nearestDistance) <= kTieCents;
        // Strings need not be in pitch order, so a tie is settled by pitch, not index. On a
        // ukulele, -350 cents is 150 from both G4 and E4, and the later E4 wins. Strings with
        // identical targets keep the first.
        if (tie ? targets_[i].centsFromReference < targets_[nearest].centsFromReference
                : distance < nearestDistance)
            nearest = i;
    }
    const StringTarget& target = targets_[nearest];
    return NearestString{nearest, target.noteNumber, target.frequencyHz,
                         cents - target.centsFromReference};
}

}  // namespace tuner
