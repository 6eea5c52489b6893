// What an AlsaCapture delivers to.
#pragma once

#include <cstdint>

namespace host {

class CaptureSink {
public:
    // Capture thread, once per full block of interleaved signed 16-bit stereo
    // frames, left sample first. Real-time: no allocation, no lock, no I/O.
    virtual void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) = 0;

    // Capture thread, at most once per capture: the device failed (it
    // vanished, or reported an error that recovery cannot clear). The capture
    // loop has ended and the device is closed; alsaError is the negative ALSA
    // error code. The capture is over, so this may post to another thread.
    virtual void OnCaptureFailed(int alsaError) = 0;

protected:
    ~CaptureSink() = default;
};

}  // namespace host
