// The one format in which every capture delivers: blocks of 1024 frames of
// interleaved signed 16-bit stereo, left sample first, at 44100 Hz. One block
// lasts about 23.2 ms. tunerhost hands each block to the plug-in; tuner-cli
// mixes it to mono for its readouts.
#pragma once

#include <string>

namespace audio {

constexpr int kBlockFrames = 1024;
constexpr int kChannels = 2;
constexpr int kBitsPerSample = 16;
constexpr unsigned kSampleRateHz = 44100;

// "16-bit stereo at 44100 Hz", for messages that name the format.
std::string CaptureFormatName();

}  // namespace audio
