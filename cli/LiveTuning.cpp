#include "LiveTuning.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "CaptureDeviceChoice.hpp"
#include "ExitStatus.hpp"
#include "LiveCapture.hpp"
#include "OutputFormat.hpp"
#include "SessionRun.hpp"
#include "StopSignals.hpp"
#include "TerminalLineOutput.hpp"
#include "audio/Capture.hpp"

namespace cli {
namespace {

// How often the main thread looks for captured blocks: the capture thread
// never wakes it (that would be a system call on the audio path), and a block
// lasts about 23 ms.
constexpr int kDrainIntervalMs = 10;

// "'alpha'", or "'Alpha input' (alpha)" when the device was named by its
// description.
std::string deviceLabel(const std::string& given, const std::string& pcmName)
{
    return given == pcmName ? "'" + pcmName + "'" : "'" + given + "' (" + pcmName + ")";
}

std::string blocksOfFrames()
{
    return "blocks of " + std::to_string(audio::kBlockFrames) + " frames";
}

std::string startFailureMessage(audio::CaptureStartResult result, const std::string& label,
                                const std::string& pcmName)
{
    switch (result) {
    case audio::CaptureStartResult::ThreadFailed:
        return "Cannot start the capture thread for " + label;
    case audio::CaptureStartResult::OpenFailed:
        return "Cannot open capture device " + label + ": " + audio::OpenFailureText(pcmName);
    case audio::CaptureStartResult::PrepareFailed:
        return "Capture device " + label + " cannot record " + audio::CaptureFormatName();
    case audio::CaptureStartResult::QueueFailed:
        return "Capture device " + label + " refuses to deliver " + blocksOfFrames();
    case audio::CaptureStartResult::StartFailed:
        return "Capture device " + label + " refuses to start recording";
    case audio::CaptureStartResult::Started:
        break;
    }
    return "";
}

// The PCM that --device NAME means: NAME itself when ALSA knows such a PCM,
// else the listed device of that description. Only a name that is no PCM
// needs the list, which probes every device. Empty after printing why not.
std::string chooseDevice(const std::string& given)
{
    if (audio::IsCaptureDeviceId(given)) {
        return given;
    }
    const CaptureDeviceChoice choice =
        chooseCaptureDevice(given, audio::ScanCaptureDevices().suitable);
    if (choice.pcmName.empty()) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
    }
    return choice.pcmName;
}

std::unique_ptr<OutputFormat> liveOutput(const Options& options)
{
    if (!options.json && isatty(STDOUT_FILENO) == 1) {
        return std::make_unique<TerminalLineOutput>(stdout, options.namesAsInstrument(),
                                                    strumStringsOf(options));
    }
    return resultFormat(options, stdout);
}

// The capture as a session's input, until a stop signal or a device failure.
class LiveInput final : public SessionInput {
public:
    LiveInput(LiveCapture& capture, const StopSignals& stopSignals)
        : capture(capture),
          stopSignals(stopSignals),
          wake{{stopSignals.getWakeFd(), POLLIN, 0}, {capture.getWakeFd(), POLLIN, 0}}
    {}

    int sampleRateHz() const override { return LiveCapture::kSampleRateHz; }

    Step feed(const BlockConsumer& consume) override
    {
        if (stopSignals.isStopRequested()) {
            capture.stop();
            return Step::Ended;
        }
        poll(wake, 2, kDrainIntervalMs);
        // The failure is published after the device's last block: read it
        // first, and the drain below still gets every block before it.
        failure = capture.getFailure();
        capture.drain(consume);
        if (failure != 0) {
            capture.stop();
            return Step::Ended;
        }
        return Step::More;
    }

    int getFailure() const { return failure; }

private:
    LiveCapture& capture;
    const StopSignals& stopSignals;
    pollfd wake[2];
    int failure = 0;
};

// A description on one line of a tab-separated list.
std::string withoutTabs(std::string text)
{
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Why the list is empty: no device at all, or devices that refuse the format
// or could not be opened, counted apart.
std::string noSuitableDeviceText(const audio::CaptureDeviceList& list)
{
    if (list.deviceCount == 0) {
        return "No capture devices found";
    }
    std::string counts;
    if (list.refusingCount > 0) {
        counts = "devices refusing it: " + std::to_string(list.refusingCount);
    }
    if (list.unopenedCount > 0) {
        counts += (counts.empty() ? "" : ", ") + std::string("devices that could not be opened: ") +
                  std::to_string(list.unopenedCount);
    }
    return "No capture devices found that record " + audio::CaptureFormatName() + " (" + counts +
           ")";
}

// Longer than this without a block is a stall worth a word: blocks come
// every 23 to 46 ms.
constexpr int64_t kReportedGapNs = 500 * 1000000LL;

// What was lost and why: a device (or its sound server) that delivered
// nothing for a while, perhaps then all at once, or an analysis too slow
// to take the blocks as they came.
void reportLostAudio(const LiveCaptureTiming& timing, const std::string& label)
{
    if (timing.getLongestGapNs() > kReportedGapNs) {
        std::fprintf(stderr, "Capture device %s delivered no audio for %.1f s: it stalled\n",
                     label.c_str(), static_cast<double>(timing.getLongestGapNs()) / 1e9);
    }
    if (timing.getDroppedInBursts() > 0) {
        std::fprintf(stderr,
                     "Dropped %" PRIu64 " %s from %s: the device delivered them all at once"
                     " after a stall\n",
                     timing.getDroppedInBursts(), blocksOfFrames().c_str(), label.c_str());
    }
    if (timing.getDroppedBehind() > 0) {
        std::fprintf(stderr, "Dropped %" PRIu64 " %s from %s: the analysis fell behind\n",
                     timing.getDroppedBehind(), blocksOfFrames().c_str(), label.c_str());
    }
}

}  // namespace

int listCaptureDevices()
{
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    for (const audio::CaptureDevice& device : list.suitable) {
        std::printf("%s\t%s\n", withoutTabs(device.description).c_str(), device.id.c_str());
    }
    if (list.suitable.empty()) {
        std::fprintf(stderr, "%s\n", noSuitableDeviceText(list).c_str());
    }
    const bool written = std::fflush(stdout) == 0;
    // Devices that could not even be opened failed: nothing was listed
    // because of them, not because the machine has no suitable device.
    const bool failed = list.suitable.empty() && list.unopenedCount > 0;
    return written && !failed ? kExitSuccess : kExitFailure;
}

int tuneLive(const Options& options)
{
    const std::string pcmName = chooseDevice(*options.device);
    if (pcmName.empty()) {
        return kExitFailure;
    }
    const std::string label = deviceLabel(*options.device, pcmName);

    // Before the capture starts, so that an early Ctrl-C also ends it cleanly.
    StopSignals stopSignals;
    LiveCapture capture;
    if (!stopSignals.isInstalled() || !capture.isUsable()) {
        std::fprintf(stderr, "Cannot set up the live capture for %s\n", label.c_str());
        return kExitFailure;
    }
    const audio::CaptureStartResult started = capture.start(pcmName);
    if (started != audio::CaptureStartResult::Started) {
        capture.stop();
        std::fprintf(stderr, "%s\n", startFailureMessage(started, label, pcmName).c_str());
        return kExitFailure;
    }

    // Whole lines reach a pipe or file as they are made.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::unique_ptr<OutputFormat> output = liveOutput(options);
    LiveInput input(capture, stopSignals);
    runSession(input, options, *output);

    const bool outputWritten = std::fflush(stdout) == 0;
    reportLostAudio(capture.getTiming(), label);
    if (capture.getOverruns() > 0) {
        std::fprintf(stderr, "Capture device %s overran %" PRIu64 " %s: audio was lost\n",
                     label.c_str(), capture.getOverruns(),
                     capture.getOverruns() == 1 ? "time" : "times");
    }
    if (input.getFailure() != 0) {
        std::fprintf(stderr, "Capture device %s failed: %s\n", label.c_str(),
                     audio::CaptureErrorText(input.getFailure()).c_str());
        return kExitFailure;
    }
    return outputWritten ? kExitSuccess : kExitFailure;
}

}  // namespace cli
