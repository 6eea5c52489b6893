// The reference pitch: the frequency of A in octave 4, against which notes,
// octaves and deviations are named. 440 Hz names exactly as the tuner always
// has; orchestras and old recordings want 415 to 466 Hz and more, so the
// tuner takes anything from 400 to 480 Hz.
#pragma once

#include <cmath>

namespace tuner {

inline constexpr float kDefaultReferenceHz = 440.0f;
inline constexpr float kLowestReferenceHz = 400.0f;
inline constexpr float kHighestReferenceHz = 480.0f;

// A reference the tuner can name notes against: finite, 400 to 480 Hz.
inline bool isReferencePitch(float referenceHz)
{
    return std::isfinite(referenceHz) && referenceHz >= kLowestReferenceHz &&
           referenceHz <= kHighestReferenceHz;
}

// Brings any value into the range; not a number gives the default.
inline float clampReferencePitch(float referenceHz)
{
    if (std::isnan(referenceHz))
        return kDefaultReferenceHz;
    return std::fmin(std::fmax(referenceHz, kLowestReferenceHz), kHighestReferenceHz);
}

}  // namespace tuner
