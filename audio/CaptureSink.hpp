// What a capture delivers to.
#pragma once

#include <cstdint>

namespace audio {

class CaptureSink {
public:
    // Capture thread, once per full block of interleaved signed 16-bit stereo
    // frames, left sample first (CaptureFormat.hpp). Real-time: no allocation,
    // no lock, no I/O.
    virtual void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) = 0;

    // Capture thread, at most once per capture: the device failed (it
    // vanished, or reported an error that recovery cannot clear). The capture
    // loop has ended and the device is closed; error is the backend's negative
    // error code, which CaptureErrorText names. The capture is over, so this
    // may post to another thread.
    virtual void OnCaptureFailed(int error) = 0;

protected:
    ~CaptureSink() = default;
};

}  // namespace audio
