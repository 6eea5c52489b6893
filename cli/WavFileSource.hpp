// A WAV file read as blocks of mono float frames, at the file's own sample
// rate: either the mean of all channels or one chosen channel. The reader
// of the Windows build, which has no libsndfile: RIFF/WAVE with integer PCM
// of 8, 16, 24 or 32 bits or IEEE float of 32 or 64 bits, plain or as
// WAVE_FORMAT_EXTENSIBLE. Integer samples arrive normalised to -1..1 the way
// libsndfile does it (divided by 2^(bits - 1)), so both builds read a file
// alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cli {

class WavFileSource {
public:
    // Opens path for reading. On failure returns null and sets error to the
    // reason (without a trailing period); a sample rate outside 1000 to
    // 768000 Hz is refused (fileSampleRateProblem).
    static std::unique_ptr<WavFileSource> open(const std::string& path, std::string& error);
    ~WavFileSource();

    WavFileSource(const WavFileSource&) = delete;
    WavFileSource& operator=(const WavFileSource&) = delete;

    int getSampleRate() const { return sampleRate; }
    int getChannelCount() const { return channelCount; }
    // Frames in the file: as its data chunk says, or as many as the file
    // holds when it is shorter.
    int64_t getFrameCount() const { return frameCount; }

    // Reads from one channel only, 0-based; -1 (the default) mixes them all.
    void selectChannel(int channelIndex) { selectedChannel = channelIndex; }

    // Reads up to maxFrames mono frames into mono; returns how many, 0 at the
    // end of the data, -1 on a read error (then error holds the reason).
    int32_t readBlock(float* mono, int32_t maxFrames, std::string& error);

    enum class Encoding { Integer, Float };

private:
    WavFileSource(std::FILE* file, int sampleRate, int channelCount, int bitsPerSample,
                  Encoding encoding, int64_t frameCount);
    float sampleAt(const unsigned char* bytes) const;

    std::FILE* file;
    int sampleRate;
    int channelCount;
    int bytesPerSample;
    Encoding encoding;
    int64_t frameCount;
    int64_t framesLeft;
    int selectedChannel = -1;
    std::vector<unsigned char> raw;
};

}  // namespace cli
