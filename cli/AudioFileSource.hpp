// The audio file reader of the build: libsndfile on Linux (SoundFileSource:
// WAV, FLAC, OGG, AIFF, ...), a WAV reader of our own on Windows, where
// libsndfile is not at hand (WavFileSource). Both read a file as blocks of
// mono float frames with the same interface.
#pragma once

#if defined(_WIN32)
#include "WavFileSource.hpp"
#else
#include "SoundFileSource.hpp"
#endif

namespace cli {

#if defined(_WIN32)
using AudioFileSource = WavFileSource;
#else
using AudioFileSource = SoundFileSource;
#endif

}  // namespace cli
