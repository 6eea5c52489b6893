/*
 * Clarity alone settles the clear cases; between the two thresholds, closeness to the shown pitch
 * decides.
 */
#include "tuner/analysis/precise/VoicingGate.hpp"

#include <cmath>

namespace tuner {

bool isVoiced(double clarity, double frequencyHz, double shownFrequencyHz)
{
    if (clarity >= kOnsetClarity) {
        return true;
    }
    if (!(shownFrequencyHz > 0.0) || !(frequencyHz > 0.0) || clarity < kHoldClarity) {
        return false;
    }
    // A semitone is a ratio of 2^(1/12), about 1.0595.
    const double ratio = frequencyHz / shownFrequencyHz;
    // With 440 Hz shown, about 415.3 to 466.2 Hz holds.
    return ratio < 1.0595 && ratio > 1.0 / 1.0595;
}

}  // namespace tuner
