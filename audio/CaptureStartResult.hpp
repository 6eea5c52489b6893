// How a capture's start went.
#pragma once

namespace audio {

enum class CaptureStartResult {
    Started,
    ThreadFailed,   // the capture thread or its wake-up descriptors could not be made
    OpenFailed,     // the device refused to open
    PrepareFailed,  // the device refused the format, rate or buffer layout
    QueueFailed,    // the device's wake-up and start thresholds could not be set
    StartFailed,    // the device refused to start recording
};

}  // namespace audio
