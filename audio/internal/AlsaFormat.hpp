// The capture format on ALSA, shared by the device probe and the capture.
#pragma once

struct _snd_pcm;

namespace audio {

// Sets interleaved signed 16-bit little-endian, 2 channels, exactly 44100 Hz,
// periods near 2048 frames (two blocks) and near 4 of them, and installs the
// parameters.
// Returns 0 or a negative ALSA error code (-EINVAL for a device that cannot
// record that format).
int ConfigureCaptureFormat(_snd_pcm* pcm);

// Wakes poll() once a full block can be read (or a period, when the device's
// periods are shorter), and keeps the device from starting before
// snd_pcm_start. Returns 0 or a negative ALSA error code.
int ConfigureCaptureWakeUp(_snd_pcm* pcm);

}  // namespace audio
