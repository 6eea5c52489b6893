/*
 * Runs one audio file through a session and turns the outcome into an exit status. analyseFile
 * opens the source, applies the channel choice and picks the output format, then passes runSession
 * a FileInput that delivers one block per feed call. A read error stays in FileInput until the
 * session has returned, when analyseFile reports it. FileInput holds only a reference to the
 * source, which must outlive it.
 */
#include "FileTuning.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ExitStatus.hpp"
#include "OutputFormat.hpp"
#include "ProgressLine.hpp"
#include "SessionRun.hpp"
#include "AudioFileSource.hpp"
#include "audio/CaptureFormat.hpp"

namespace cli {
namespace {

// Files shorter than this many seconds finish too fast to need progress.
constexpr int64_t kProgressMinimumSeconds = 10;

// A sound file as a session's input, in blocks of the capture's size.
class FileInput final : public SessionInput {
public:
    // The progress threshold is given in frames, like the file length: at 44100 Hz, 10 s make
    // 441000.
    explicit FileInput(AudioFileSource& source)
        : source(source),
          progress(source.getFrameCount(), kProgressMinimumSeconds * source.getSampleRate()),
          block(audio::kBlockFrames)
    {}

    int sampleRateHz() const override { return source.getSampleRate(); }

    Step feed(const BlockConsumer& consume) override
    {
        const int32_t frames = source.readBlock(block.data(), audio::kBlockFrames, readError);
        if (frames < 0) {
            return Step::Broken;
        }
        if (frames == 0) {
            return Step::Ended;
        }
        // A short last block is passed on with its own frame count; the end shows only when a
        // later read gives 0.
        consume(block.data(), frames);
        return Step::More;
    }

    void blockTaken(int64_t framesDelivered) override { progress.update(framesDelivered); }

    void beforeOutcome() override
    {
        // With stdout redirected, outcomes cannot run into the progress line, so it stays up.
        if (resultsShareTheTerminal) {
            progress.clear();
        }
    }

    void clearProgress() { progress.clear(); }
    const std::string& getReadError() const { return readError; }

private:
    AudioFileSource& source;
    ProgressLine progress;
    std::vector<float> block;
    std::string readError;
    const bool resultsShareTheTerminal = isatty(STDOUT_FILENO) == 1;
};

// --channel N: false (after saying why) when the file has fewer channels.
bool selectChannel(const Options& options, AudioFileSource& source)
{
    if (!options.channel) {
        return true;
    }
    const int channels = source.getChannelCount();
    if (*options.channel > channels) {
        reportUsageError("Channel " + std::to_string(*options.channel) + " is out of range: '" +
                         options.file + "' has " + std::to_string(channels) +
                         (channels == 1 ? " channel" : " channels"));
        return false;
    }
    // Users count channels from 1, the source from 0: --channel 2 selects index 1.
    source.selectChannel(*options.channel - 1);
    return true;
}

}  // namespace

int analyseFile(const Options& options)
{
    std::string error;
    const std::unique_ptr<AudioFileSource> source = AudioFileSource::open(options.file, error);
    if (!source) {
        std::fprintf(stderr, "Cannot read '%s': %s\n", options.file.c_str(), error.c_str());
        return kExitFailure;
    }
    if (!selectChannel(options, *source)) {
        return kExitUsage;
    }
    std::unique_ptr<OutputFormat> output;
    if (options.json) {
        output = std::make_unique<JsonOutput>(stdout, options.analysis, options.referenceHz);
    } else {
        output = std::make_unique<TextOutput>(stdout);
    }
    FileInput input(*source);
    const bool readToTheEnd = runSession(input, options, *output);
    // Cleared before any error message, which would otherwise land on the progress line.
    input.clearProgress();
    if (!readToTheEnd) {
        // Pushes out results already found, so they precede the error text.
        std::fflush(stdout);
        std::fprintf(stderr, "Cannot read '%s': %s\n", options.file.c_str(),
                     input.getReadError().c_str());
        return kExitFailure;
    }
    // Buffered output may fail only when flushed, for instance on a full disk, so the flush
    // decides the status.
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace cli
