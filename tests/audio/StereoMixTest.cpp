// The one mix of captured stereo to mono: what tunerhost hands the plug-in
// and what tuner-cli analyses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/StereoMix.hpp"

namespace {

struct MixCase {
    int16_t left;
    int16_t right;
    float mono;
};

TEST(StereoMix, AddsTheChannelsUnhalvedAndScalesBy1Over32767RoundedOnce)
{
    const MixCase cases[] = {
        {32767, 32767, 2.0f},  // full scale on both: not halved
        {-32768, -32768, -2.00006103515625f},
        {32767, 0, 1.0f},
        {-32768, 32767, -1.0f / 32767.0f},
        {-1, 1, 0.0f},  // cancelling pair
        {0, 0, 0.0f},
        {16384, -8192, 8192.0f * (1.0f / 32767.0f)},  // the product rounded once
    };
    std::vector<int16_t> stereo;
    for (const MixCase& c : cases) {
        stereo.push_back(c.left);
        stereo.push_back(c.right);
    }
    const int frames = static_cast<int>(std::size(cases));
    std::vector<float> mono(frames + 1, 7.0f);  // one more: must stay untouched
    audio::MixStereoToMono(stereo.data(), frames, mono.data());
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(mono[i], cases[i].mono) << "(" << cases[i].left << ", " << cases[i].right << ")";
    }
    EXPECT_EQ(mono[frames], 7.0f) << "wrote past frameCount";
}

}  // namespace
