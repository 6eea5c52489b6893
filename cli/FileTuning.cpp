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

    void blockTaken(int64_t framesDelivered) override
    {
        framesRead = framesDelivered;
        progress.update(framesDelivered);
    }

    void beforeOutcome() override
    {
        // With stdout redirected, outcomes cannot run into the progress line, so it stays up.
        if (resultsShareTheTerminal) {
            progress.clear();
        }
    }

    void clearProgress() { progress.clear(); }
    const std::string& getReadError() const { return readError; }
    int64_t getFramesRead() const { return framesRead; }

private:
    AudioFileSource& source;
    ProgressLine progress;
    std::vector<float> block;
    std::string readError;
    int64_t framesRead = 0;
    const bool resultsShareTheTerminal = isatty(STDOUT_FILENO) == 1;
};

// The chosen format, noting whether any outcome showed something (a status
// or a reading): a file that ends before one does has nothing to tune.
class ShownOutcomes final : public OutputFormat {
public:
    explicit ShownOutcomes(OutputFormat& format) : format(format) {}

    bool write(const SessionOutcome& outcome) override
    {
        anythingShown = anythingShown || outcome.readout.kind != tuner::ReadoutKind::Nothing;
        return format.write(outcome);
    }
    void finish() override { format.finish(); }

    bool showedAnything() const { return anythingShown; }

private:
    OutputFormat& format;
    bool anythingShown = false;
};

// Says on stderr why a file read to its end showed nothing; returns the
// exit status of a file with no audio to tune.
int reportNoAudio(const Options& options, const FileInput& input)
{
    const int64_t frames = input.getFramesRead();
    const std::string reason =
        frames == 0 ? std::string("it holds no audio (0 frames)")
                    : "the tuner shows nothing for its " + std::to_string(frames) +
                          (frames == 1 ? " frame" : " frames") + " at " +
                          std::to_string(input.sampleRateHz()) + " Hz (a readout every " +
                          std::to_string(options.idleMs) + " ms)";
    std::fprintf(stderr, "Cannot tune '%s': %s\n", options.file.c_str(), reason.c_str());
    return kExitNoAudio;
}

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
    const std::unique_ptr<OutputFormat> format = resultFormat(options, stdout);
    ShownOutcomes output(*format);
    FileInput input(*source);
    const bool readToTheEnd = runSession(input, options, output);
    input.clearProgress();
    if (!readToTheEnd) {
        std::fflush(stdout);
        std::fprintf(stderr, "Cannot read '%s': %s\n", options.file.c_str(),
                     input.getReadError().c_str());
        return kExitFailure;
    }
    if (!output.showedAnything()) {
        return reportNoAudio(options, input);
    }
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace cli
