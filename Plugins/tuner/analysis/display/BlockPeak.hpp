// A block's peak for the level meter, measured on the audio thread as the
// block goes to an analysis: the largest |sample|. The compare is strict,
// so a NaN never becomes the peak (it is still copied through).
#pragma once

#include <cstdint>

namespace tuner {

// Audio thread. The peak of frames samples of block, copying them to
// passThrough when it is not null (it may be block itself, which is then
// left alone). 0 for no frames (frames <= 0 or a null block, which touch
// nothing). No allocation, no lock; constant work per sample.
float copyThroughAndMeasurePeak(const float* block, int32_t frames, float* passThrough);

// The peak of frames samples (frames >= 0) of input, which is not null
// unless frames is 0. Any thread.
float measurePeak(const float* input, int32_t frames);

}  // namespace tuner
