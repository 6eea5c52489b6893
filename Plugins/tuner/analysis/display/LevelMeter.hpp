// The input level meter's scale: a linear peak level mapped to 0..1 over
// 60 dB, 20 dB per third of the scale (-60 dBFS and below is 0, 0 dBFS and
// above is 1).
#pragma once

namespace tuner {

constexpr float kMeterFloorLevel = 0.001f;  // -60 dBFS, and below: 0
constexpr float kMeterCeilingLevel = 1.0f;  // above: 1
constexpr float kMeterSlopePerDecade = 0.3333333f;

// Any float, NaN included, gives a value from 0 to 1 (NaN gives 0).
float meterValueForLevel(float linearPeakLevel);

}  // namespace tuner
