// An audio file read through libsndfile as blocks of mono float frames, at
// the file's own sample rate: either the mean of all channels or one chosen
// channel. Integer formats arrive normalised to -1..1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace cli {

class SoundFileSource {
public:
    // Opens path for reading. On failure returns null and sets error to
    // libsndfile's reason (without a trailing period), or to why its sample
    // rate is refused (fileSampleRateProblem).
    static std::unique_ptr<SoundFileSource> open(const std::string& path, std::string& error);
    ~SoundFileSource();

    SoundFileSource(const SoundFileSource&) = delete;
    SoundFileSource& operator=(const SoundFileSource&) = delete;

    int getSampleRate() const { return sampleRate; }
    int getChannelCount() const { return channelCount; }
    // Frames in the file as its header says, or -1 when unknown.
    int64_t getFrameCount() const { return frameCount; }

    // Reads from one channel only, 0-based; -1 (the default) mixes them all.
    void selectChannel(int channelIndex) { selectedChannel = channelIndex; }

    // Reads up to maxFrames mono frames into mono; returns how many, 0 at the
    // end of the file, -1 on a read error (then error holds the reason).
    int32_t readBlock(float* mono, int32_t maxFrames, std::string& error);

private:
    SoundFileSource(SNDFILE* file, int sampleRate, int channelCount, int64_t frameCount);

    SNDFILE* file;
    int sampleRate;
    int channelCount;
    int64_t frameCount;
    int selectedChannel = -1;
    std::vector<float> interleaved;
};

// libsndfile's message for a handle (null: the last failed open), with the
// trailing period it usually carries removed.
std::string soundFileError(SNDFILE* file);

}  // namespace cli
