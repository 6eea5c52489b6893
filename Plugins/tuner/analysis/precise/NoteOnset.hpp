// Where the latest note began, from the input's energy.
//
// A plucked note is loudest just after the pluck and decays from there, so,
// walking back from the present in short frames, the energy keeps rising
// until the pluck and then drops to whatever came before: silence, noise,
// or the tail of the note before. The note began after the first frame
// (counting back) whose energy lies more than kOnsetDropRatio under the
// largest energy met so far: where the frame after it first reaches that
// level over a sixteenth of a frame.
#pragma once

#include <cstdint>

namespace tuner {

inline constexpr double kOnsetDropRatio = 0.03;  // about 15 dB

// The index in samples[0..count-1] where the note began, or -1 when no
// drop shows within the samples (the note began before them, or there is
// no clear onset). frameLength > 0.
int32_t findNoteOnset(const float* samples, int32_t count, int32_t frameLength);

}  // namespace tuner
