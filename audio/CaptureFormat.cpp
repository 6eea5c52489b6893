/*
 * Derives the format's display text from the constants, so messages follow a changed rate or
 * width.
 */
#include "audio/CaptureFormat.hpp"

namespace audio {

std::string CaptureFormatName()
{
    static_assert(kChannels == 2, "the name says stereo");
    return std::to_string(kBitsPerSample) + "-bit stereo at " + std::to_string(kSampleRateHz) +
           " Hz";
}

}  // namespace audio
