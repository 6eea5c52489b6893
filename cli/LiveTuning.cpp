#include "LiveTuning.hpp"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "CaptureDeviceChoice.hpp"
#include "ExitStatus.hpp"
#include "LiveCapture.hpp"
#include "OutputFormat.hpp"
#include "StopSignals.hpp"
#include "TerminalLineOutput.hpp"
#include "TunerSession.hpp"
#include "host/AlsaDeviceList.hpp"
#include "host/AlsaDiagnostics.hpp"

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

// Whether ALSA knows name as a PCM, whatever the device's state: only an
// unknown name gives -ENOENT (a busy device, say, gives -EBUSY).
bool isPcmName(const std::string& name)
{
    snd_pcm_t* pcm = nullptr;
    const int error = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error == 0) {
        snd_pcm_close(pcm);
    }
    return error != -ENOENT;
}

// Why snd_pcm_open refuses pcmName; AlsaCapture only says that it did.
std::string openFailureReason(const std::string& pcmName)
{
    snd_pcm_t* pcm = nullptr;
    const int error = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error == 0) {
        snd_pcm_close(pcm);
        return "the device refused to open";
    }
    return snd_strerror(error);
}

std::string startFailureMessage(host::CaptureStartResult result, const std::string& label,
                                const std::string& pcmName)
{
    switch (result) {
    case host::CaptureStartResult::ThreadFailed:
        return "Cannot start the capture thread for " + label;
    case host::CaptureStartResult::OpenFailed:
        return "Cannot open capture device " + label + ": " + openFailureReason(pcmName);
    case host::CaptureStartResult::PrepareFailed:
        return "Capture device " + label + " cannot record 16-bit stereo at 44100 Hz";
    case host::CaptureStartResult::QueueFailed:
        return "Capture device " + label + " refuses to deliver blocks of 1024 frames";
    case host::CaptureStartResult::StartFailed:
        return "Capture device " + label + " refuses to start recording";
    case host::CaptureStartResult::Started:
        break;
    }
    return "";
}

std::unique_ptr<OutputFormat> liveOutput(bool json)
{
    if (json) {
        return std::make_unique<JsonOutput>(stdout);
    }
    if (isatty(STDOUT_FILENO) == 1) {
        return std::make_unique<TerminalLineOutput>(stdout);
    }
    return std::make_unique<TextOutput>(stdout);
}

// A description on one line of a tab-separated list.
std::string withoutTabs(std::string text)
{
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

}  // namespace

int listCaptureDevices()
{
    const host::AlsaDeviceList list = host::AlsaDeviceList::Scan();
    for (const host::CaptureDevice& device : list.SuitableDevices()) {
        std::printf("%s\t%s\n", withoutTabs(device.description).c_str(), device.pcmName.c_str());
    }
    if (list.SuitableDevices().empty()) {
        if (list.CaptureDeviceCount() == 0) {
            std::fputs("No capture devices found\n", stderr);
        } else {
            std::fprintf(stderr,
                         "No capture devices found that record 16-bit stereo at 44100 Hz "
                         "(devices refusing it: %d)\n",
                         list.CaptureDeviceCount());
        }
    }
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
}

int tuneLive(const Options& options)
{
    host::SilenceAlsaDiagnostics();
    const std::string& given = *options.device;
    std::string pcmName = given;
    // Only a name that is no PCM needs the list (probing every device) to be
    // looked up as a description.
    if (!isPcmName(given)) {
        const CaptureDeviceChoice choice =
            chooseCaptureDevice(given, host::AlsaDeviceList::Scan().SuitableDevices());
        if (choice.pcmName.empty()) {
            std::fprintf(stderr, "%s\n", choice.error.c_str());
            return kExitFailure;
        }
        pcmName = choice.pcmName;
    }
    const std::string label = deviceLabel(given, pcmName);

    // Before the capture starts, so that an early Ctrl-C also ends it cleanly.
    StopSignals stopSignals;
    LiveCapture capture;
    if (!stopSignals.isInstalled() || !capture.isUsable()) {
        std::fprintf(stderr, "Cannot set up the live capture for %s\n", label.c_str());
        return kExitFailure;
    }
    const host::CaptureStartResult started = capture.start(pcmName.c_str());
    if (started != host::CaptureStartResult::Started) {
        capture.stop();
        std::fprintf(stderr, "%s\n", startFailureMessage(started, label, pcmName).c_str());
        return kExitFailure;
    }

    // Whole lines reach a pipe or file as they are made.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::unique_ptr<OutputFormat> output = liveOutput(options.json);
    TunerSession session(LiveCapture::kSampleRateHz, options.idleMs,
                         [&](const SessionOutcome& outcome) { output->write(outcome); });
    const auto analyse = [&](const float* frames, int frameCount) {
        session.processBlock(frames, frameCount);
    };

    pollfd wake[2] = {{stopSignals.getWakeFd(), POLLIN, 0}, {capture.getWakeFd(), POLLIN, 0}};
    int failure = 0;
    while (!stopSignals.isStopRequested()) {
        poll(wake, 2, kDrainIntervalMs);
        // The failure is published after the device's last block: read it
        // first, and the drain below still gets every block before it.
        failure = capture.getFailure();
        capture.drain(analyse);
        if (failure != 0) {
            break;
        }
    }
    capture.stop();
    session.finish();
    output->finish();

    const bool outputWritten = std::fflush(stdout) == 0;
    if (capture.getDroppedBlocks() > 0) {
        std::fprintf(stderr,
                     "Dropped %" PRIu64 " blocks of 1024 frames from %s: the analysis "
                     "fell behind\n",
                     capture.getDroppedBlocks(), label.c_str());
    }
    if (failure != 0) {
        std::fprintf(stderr, "Capture device %s failed: %s\n", label.c_str(),
                     snd_strerror(failure));
        return kExitFailure;
    }
    return outputWritten ? kExitSuccess : kExitFailure;
}

}  // namespace cli
