/*
 * Opens an audio file with libsndfile and hands it out as mono blocks. open checks the channel
 * count and sample rate before an object exists, so each instance starts with an open handle,
 * which its destructor closes. readBlock fills a reused interleaved buffer and reduces each frame
 * to one sample.
 */
#include "SoundFileSource.hpp"

#include <sndfile.h>

#include "FileSampleRate.hpp"

namespace cli {

std::string soundFileError(SNDFILE* file)
{
    std::string message = sf_strerror(file);
    while (!message.empty() &&
           (message.back() == '.' || message.back() == ' ' || message.back() == '\n')) {
        message.pop_back();
    }
    return message.empty() ? "Unknown error" : message;
}

std::unique_ptr<SoundFileSource> SoundFileSource::open(const std::string& path, std::string& error)
{
    // libsndfile wants the format field zero when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = soundFileError(nullptr);
        return nullptr;
    }
    if (info.channels < 1) {
        sf_close(file);
        error = "The file has no channels";
        return nullptr;
    }
    const std::string rateProblem = fileSampleRateProblem(info.samplerate);
    if (!rateProblem.empty()) {
        sf_close(file);
        error = rateProblem;
        return nullptr;
    }
    // A negative or implausibly large count, 2^62 or more, becomes -1, meaning unknown.
    const int64_t frames = info.frames >= 0 && info.frames < (int64_t{1} << 62) ? info.frames : -1;
    return std::unique_ptr<SoundFileSource>(
        new SoundFileSource(file, info.samplerate, info.channels, frames));
}

SoundFileSource::SoundFileSource(SNDFILE* handle, int rate, int channels, int64_t frames)
    : file(handle), sampleRate(rate), channelCount(channels), frameCount(frames)
{}

SoundFileSource::~SoundFileSource()
{
    sf_close(file);
}

int32_t SoundFileSource::readBlock(float* mono, int32_t maxFrames, std::string& error)
{
    if (maxFrames <= 0) {
        return 0;
    }
    interleaved.resize(static_cast<size_t>(maxFrames) * static_cast<size_t>(channelCount));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), maxFrames);
    // A short read is normal at the end of the file, so it counts as a failure only when
    // libsndfile also reports an error.
    if (read < 0 || (read < maxFrames && sf_error(file) != SF_ERR_NO_ERROR)) {
        error = soundFileError(file);
        return -1;
    }
    const int32_t frames = static_cast<int32_t>(read);
    for (int32_t frame = 0; frame < frames; ++frame) {
        const float* channels = interleaved.data() + static_cast<size_t>(frame) * channelCount;
        if (selectedChannel >= 0) {
            mono[frame] = channels[selectedChannel];
            continue;
        }
        // Dividing by the channel count keeps the mix within the range of its inputs: 0.5 and -0.1
        // give 0.2.
        double sum = 0.0;
        for (int channel = 0; channel < channelCount; ++channel) {
            sum += channels[channel];
        }
        mono[frame] = static_cast<float>(sum / channelCount);
    }
    return frames;
}

}  // namespace cli
