// Smoothing of the shown frequency: a new frequency within 2 % of the one
// shown (ratio strictly between 0.98 and 1.02) is shown halfway between the
// two; a larger change (about a third of a semitone or more) is shown at
// once, and so is the first reading when nothing is shown (shown <= 0).
#pragma once

namespace tuner {

constexpr float kSmoothingLowerRatio = 0.98f;
constexpr float kSmoothingUpperRatio = 1.02f;
constexpr float kSmoothingWeight = 0.5f;

// The frequency to show, in Hz, given the newly measured one and the one
// shown now (0 when nothing is shown).
float smoothShownFrequency(float measuredHz, float shownHz);

}  // namespace tuner
