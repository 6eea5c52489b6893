/*
 * Damps small changes in the shown frequency: 440 shown and 442 measured gives 441, while 460
 * replaces 440 outright.
 */
#include "tuner/analysis/standard/FrequencySmoothing.hpp"

namespace tuner {

float smoothShownFrequency(float measuredHz, float shownHz)
{
    if (!(shownHz > 0.0f)) {
        return measuredHz;
    }
    const float ratio = measuredHz / shownHz;
    if (ratio > kSmoothingLowerRatio && ratio < kSmoothingUpperRatio) {
        return shownHz + (measuredHz - shownHz) * kSmoothingWeight;
    }
    return measuredHz;
}

}  // namespace tuner
