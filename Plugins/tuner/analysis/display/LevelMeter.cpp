/*
 * Clamps a linear peak at both ends and maps it logarithmically between: 0.1 gives about 0.667.
 */
#include "tuner/analysis/display/LevelMeter.hpp"

#include <cmath>

namespace tuner {

float meterValueForLevel(float linearPeakLevel)
{
    // Negated so that NaN, which fails every comparison, lands here.
    if (!(linearPeakLevel > kMeterFloorLevel)) {
        return 0.0f;
    }
    if (linearPeakLevel > kMeterCeilingLevel) {
        return 1.0f;
    }
    return 1.0f + std::log10(linearPeakLevel) * kMeterSlopePerDecade;
}

}  // namespace tuner
