// Audio capture for callers that need not know the system's audio interface:
// the capture class, the device list and the texts for errors. Linux
// captures with ALSA (AlsaCapture.*, AlsaDeviceList.cpp), Windows with
// wave-in (WaveInCapture.*, WaveInDeviceList.cpp); a backend for another
// system supplies the same names.
//
// Every capture delivers the one format of CaptureFormat.hpp to a
// CaptureSink, on a capture thread of its own.
#pragma once

#include <string>
#include <vector>

#include "audio/CaptureDevice.hpp"

#if defined(_WIN32)
#include "audio/WaveInCapture.hpp"
#else
#include "audio/AlsaCapture.hpp"
#endif

namespace audio {

// Start(id), Stop(), HasThread(), OverrunCount(): see AlsaCapture and
// WaveInCapture. LastBlockTimeNs() (when the last block arrived, for telling
// a device that stopped delivering from one that runs): AlsaCapture.
#if defined(_WIN32)
using Capture = WaveInCapture;
#else
using Capture = AlsaCapture;
#endif

struct CaptureDeviceList {
    // How many capture devices the system names at all, suitable or not;
    // of them, how many could not be opened (busy, gone, or a sound server
    // that does not answer) and how many opened but refuse the format.
    int deviceCount = 0;
    int unopenedCount = 0;
    int refusingCount = 0;
    // The devices that accept the capture format, sorted by description
    // without regard to case; devices with equal descriptions keep the
    // system's order.
    std::vector<CaptureDevice> suitable;
};

// Asks the system for its capture devices and probes each one once (opened
// without blocking, so that a busy or absent device is only skipped). ALSA's
// "null" device, which accepts everything and never delivers sound, is left
// out of both the count and the list. A sound server's default input that
// the system names twice ("pipewire" and "default") is listed once, as
// "Default input (PipeWire)". On wave-in every device is counted, and those
// that take the format (WAVE_FORMAT_QUERY) are listed by their product
// names in full, in the ANSI code page.
CaptureDeviceList ScanCaptureDevices();

// Opens the device without blocking and tries the capture format.
bool AcceptsCaptureFormat(const std::string& id);

// Whether the system knows id as a capture device, whatever its state: a
// busy device is known, a name of nothing is not.
bool IsCaptureDeviceId(const std::string& id);

// Why the device refuses to open, as CaptureErrorText words it; a fixed text when
// it opens now.
std::string OpenFailureText(const std::string& id);

// What CaptureSink::OnCaptureFailed reports when the device itself went
// away (a USB card unplugged), and when the device is a sound server's
// client (PipeWire, PulseAudio, JACK) whose server ended or dropped it.
// Other failures report the backend's own error code.
constexpr int kDeviceDisconnected = -19;  // -ENODEV
constexpr int kSoundServerGone = -104;    // -ECONNRESET

// The text for an error that CaptureSink::OnCaptureFailed reports, in a
// user's words where the cause is known ("the device was disconnected",
// "the sound server went away"), else in the system's. It follows a colon:
// "Capture device 'default' failed: the sound server went away".
std::string CaptureErrorText(int error);

}  // namespace audio
