// The one mix of captured stereo to the mono that the tuner analyses, shared
// by tunerhost (the block it hands to the plug-in) and tuner-cli.
#pragma once

#include <cstdint>

namespace audio {

// Per frame: (left + right) x k, where the sum is formed exactly as an integer
// and k is 1/32767 rounded once to float, so that the product is rounded once.
// The sum is not halved: two full-scale channels give about 2.0. frameCount
// interleaved frames in, frameCount samples out. Real-time: no allocation, no
// lock, no system call.
void MixStereoToMono(const int16_t* stereoFrames, int frameCount, float* mono);

}  // namespace audio
