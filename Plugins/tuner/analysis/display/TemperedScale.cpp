/*
 * Places notes and measured frequencies on one axis, cents from the reference, and compares them
 * there. The checks in build come first, then the constructor fixes how far nearestNote looks. For
 * each reading, nearestNote converts to cents, takes the closest equal-tempered note and tries its
 * neighbours with the temperament's offsets included.
 */
#include "tuner/analysis/display/TemperedScale.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "tuner/analysis/display/PitchNotation.hpp"

namespace tuner {
namespace {

// Two distances in cents this close are equal: what double rounding leaves
// of a frequency placed exactly between two notes.
constexpr double kTieCents = 1e-9;

}  // namespace

ValueOrMessage<TemperedScale> TemperedScale::build(const Temperament& temperament,
                                                   float referenceHz)
{
    if (!isReferencePitch(referenceHz)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(referenceHz));
        return refusedValue<TemperedScale>("Reference pitch " + std::string(shown) +
                                           " Hz is outside 400 to 480 Hz");
    }
    return acceptedValue(TemperedScale(temperament, referenceHz));
}

TemperedScale::TemperedScale(const Temperament& temperament, float referenceHz)
    : temperament_(temperament),
      referenceHz_(referenceHz),
      // A note moved by up to this many semitones can be nearer than the
      // equal-tempered neighbours of a frequency.
      notesSearchedEitherSide_(
          1 + static_cast<int>(std::ceil(temperament.largestOffsetCents() / kCentsPerSemitone)) * 2)
{}

double TemperedScale::noteCentsFromReference(int noteNumber) const noexcept
{
    // The temperament can move A4 itself: with just intonation on C it lies about 15.64 cents
    // below the reference.
    return kCentsPerSemitone * (noteNumber - kNoteNumberOfA4) +
           temperament_.offsetCents(pitchClassOfNoteNumber(noteNumber));
}

double TemperedScale::noteFrequencyHz(int noteNumber) const noexcept
{
    return referenceHz_ * ratioOfCents(noteCentsFromReference(noteNumber));
}

double TemperedScale::centsFromReference(double frequencyHz) const noexcept
{
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!(frequencyHz > 0.0) || !std::isfinite(frequencyHz))
        return std::nan("");
    return centsOfRatio(frequencyHz / referenceHz_);
}

std::optional<NearestNote> TemperedScale::nearestNote(double frequencyHz) const noexcept
{
    const double cents = centsFromReference(frequencyHz);
    // Must come before lround, whose result for NaN is unspecified.
    if (std::isnan(cents))
        return std::nullopt;
    const int equalTempered =
        kNoteNumberOfA4 + static_cast<int>(std::lround(cents / kCentsPerSemitone));
    int nearest = equalTempered;
    double nearestDistance = HUGE_VAL;
    for (int note = equalTempered - notesSearchedEitherSide_;
         note <= equalTempered + notesSearchedEitherSide_; ++note) {
        const double distance = std::fabs(cents - noteCentsFromReference(note));
        // Candidates rise in note number, so demanding a gain above the tie margin keeps the lower
        // note. In equal temperament, 50 cents above A4 rounds to 70, yet 69 is tried first and
        // stays, with deviation +50.
        if (distance < nearestDistance - kTieCents) {
            nearest = note;
            nearestDistance = distance;
        }
    }
    return NearestNote{nearest, noteFrequencyHz(nearest), cents - noteCentsFromReference(nearest)};
}

}  // namespace tuner
