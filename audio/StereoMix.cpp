#include "audio/StereoMix.hpp"

namespace audio {
namespace {

// The mix multiplies by this instead of dividing by 32767.
constexpr float kSampleScale = 1.0f / 32767.0f;

}  // namespace

void MixStereoToMono(const int16_t* stereoFrames, int frameCount, float* mono)
{
    for (int i = 0; i < frameCount; ++i) {
        const int sum =
            static_cast<int>(stereoFrames[2 * i]) + static_cast<int>(stereoFrames[2 * i + 1]);
        mono[i] = static_cast<float>(sum) * kSampleScale;
    }
}

}  // namespace audio
