// What every analysis and every front end agree on.
#pragma once

#include <cstdint>

namespace tuner {

// The level threshold both analyses are built with, in every front end: an
// input whose peak stays below 0.003168 of full scale (about -50 dBFS)
// reads as no signal.
inline constexpr float kTunerLevelThreshold = 0.003168f;

// The readout's rhythm where the front end keeps it itself (the LV2
// plug-in and its UI, tuner-cli): one readout every 100 ms, as a VST host
// calls the editor's idle.
inline constexpr int32_t kReadoutIntervalMs = 100;

}  // namespace tuner
