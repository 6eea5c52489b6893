// tuner-cli: what the Tonewise tuner shows for an audio file or live input.
// See --help.
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ExitStatus.hpp"
#include "LiveTuning.hpp"
#include "OutputFormat.hpp"
#include "Options.hpp"
#include "ProgressLine.hpp"
#include "SoundFileSource.hpp"
#include "TunerSession.hpp"
#include "cli/Version.hpp"

namespace {

using cli::kExitSuccess;
using cli::kExitUsage;
constexpr int kExitFileError = cli::kExitFailure;

// The live system delivers blocks of 1024 frames.
constexpr int32_t kBlockFrames = 1024;
// Files shorter than this many seconds finish too fast to need progress.
constexpr int64_t kProgressMinimumSeconds = 10;

int usageError(const std::string& message)
{
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), cli::usageLine().c_str());
    return kExitUsage;
}

int analyseFile(const cli::Options& options)
{
    std::string error;
    std::unique_ptr<cli::SoundFileSource> source = cli::SoundFileSource::open(options.file, error);
    if (!source) {
        std::fprintf(stderr, "Cannot read '%s': %s\n", options.file.c_str(), error.c_str());
        return kExitFileError;
    }
    if (options.channel) {
        if (*options.channel > source->getChannelCount()) {
            return usageError("Channel " + std::to_string(*options.channel) +
                              " is out of range: '" + options.file + "' has " +
                              std::to_string(source->getChannelCount()) +
                              (source->getChannelCount() == 1 ? " channel" : " channels"));
        }
        source->selectChannel(*options.channel - 1);
    }

    std::unique_ptr<cli::OutputFormat> output;
    if (options.json) {
        output = std::make_unique<cli::JsonOutput>(stdout);
    } else {
        output = std::make_unique<cli::TextOutput>(stdout);
    }
    cli::ProgressLine progress(source->getFrameCount(),
                               kProgressMinimumSeconds * source->getSampleRate());
    const bool resultsShareTheTerminal = isatty(STDOUT_FILENO) == 1;

    cli::TunerSession session(source->getSampleRate(), options.idleMs,
                              [&](const cli::SessionOutcome& outcome) {
                                  if (resultsShareTheTerminal) {
                                      progress.clear();
                                  }
                                  output->write(outcome);
                              });
    std::vector<float> block(kBlockFrames);
    for (;;) {
        const int32_t frames = source->readBlock(block.data(), kBlockFrames, error);
        if (frames < 0) {
            progress.clear();
            std::fflush(stdout);
            std::fprintf(stderr, "Cannot read '%s': %s\n", options.file.c_str(), error.c_str());
            return kExitFileError;
        }
        if (frames == 0) {
            break;
        }
        session.processBlock(block.data(), frames);
        progress.update(session.getFramesDelivered());
    }
    session.finish();
    progress.clear();
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFileError;
}

}  // namespace

int main(int argc, char** argv)
{
    const cli::ParseResult parsed = cli::parseOptions(argc, argv);
    switch (parsed.outcome) {
    case cli::ParseOutcome::ShowHelp:
        std::fputs(cli::helpText().c_str(), stdout);
        return kExitSuccess;
    case cli::ParseOutcome::ShowVersion:
        std::printf("tuner-cli %s\n", cli::kVersion);
        return kExitSuccess;
    case cli::ParseOutcome::UsageError:
        return usageError(parsed.error);
    case cli::ParseOutcome::ListDevices:
        return cli::listCaptureDevices();
    case cli::ParseOutcome::Run:
        break;
    }
    if (parsed.options.device) {
        return cli::tuneLive(parsed.options);
    }
    return analyseFile(parsed.options);
}
