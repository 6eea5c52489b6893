#include "audio/internal/AlsaFormat.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>

#include "audio/CaptureFormat.hpp"

namespace audio {
namespace {

// Periods of two blocks, four of them (about 186 ms of buffer). The capture
// still wakes for every block (ConfigureCaptureWakeUp), so the blocks reach
// the sink as before, in pairs at most.
//
// Not periods of one block: through pipewire-alsa (PipeWire 0.3.65) a
// 1024-frame period asks the server's graph for a 1024-frame quantum at
// 48 kHz, shorter than the period at 44.1 kHz, and a capture started right
// after another one ended then often received nothing but digital zeros
// for good (so did every other client recording the same source meanwhile),
// with or without poll(), with any number of periods; restarting or
// reopening the stream did not bring the audio back. With 2048-frame
// periods fifty back-to-back starts all hear the source.
constexpr snd_pcm_uframes_t kPeriodFrames = 2 * kBlockFrames;
constexpr unsigned kPeriods = 4;

}  // namespace

int ConfigureCaptureFormat(snd_pcm_t* pcm)
{
    static_assert(kBitsPerSample == 16, "S16_LE below");
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    int error = snd_pcm_hw_params_any(pcm, params);
    if (error < 0) {
        return error;
    }
    if ((error = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (error = snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_S16_LE)) < 0 ||
        (error = snd_pcm_hw_params_set_channels(pcm, params, kChannels)) < 0 ||
        (error = snd_pcm_hw_params_set_rate(pcm, params, kSampleRateHz, 0)) < 0) {
        return error;
    }
    snd_pcm_uframes_t periodFrames = kPeriodFrames;
    int direction = 0;
    if ((error = snd_pcm_hw_params_set_period_size_near(pcm, params, &periodFrames, &direction)) <
        0) {
        return error;
    }
    unsigned periods = kPeriods;
    direction = 0;
    if ((error = snd_pcm_hw_params_set_periods_near(pcm, params, &periods, &direction)) < 0) {
        return error;
    }
    return snd_pcm_hw_params(pcm, params);
}

int ConfigureCaptureWakeUp(snd_pcm_t* pcm)
{
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t bufferFrames = 0;
    int error = snd_pcm_get_params(pcm, &bufferFrames, &periodFrames);
    if (error < 0) {
        return error;
    }
    snd_pcm_sw_params_t* params = nullptr;
    snd_pcm_sw_params_alloca(&params);
    if ((error = snd_pcm_sw_params_current(pcm, params)) < 0) {
        return error;
    }
    // Periods of 1024 or 2048 frames give 1024, a period of 441 gives 441, and 0 is raised to 1.
    const snd_pcm_uframes_t wakeFrames =
        std::min<snd_pcm_uframes_t>(kBlockFrames, std::max<snd_pcm_uframes_t>(periodFrames, 1));
    snd_pcm_uframes_t boundary = 0;
    // A start threshold at the boundary is beyond what a read can request, so reading never starts
    // the device implicitly. The stop threshold makes a full buffer count as an overrun.
    if ((error = snd_pcm_sw_params_get_boundary(params, &boundary)) < 0 ||
        (error = snd_pcm_sw_params_set_avail_min(pcm, params, wakeFrames)) < 0 ||
        (error = snd_pcm_sw_params_set_start_threshold(pcm, params, boundary)) < 0 ||
        (error = snd_pcm_sw_params_set_stop_threshold(pcm, params, bufferFrames)) < 0) {
        return error;
    }
    return snd_pcm_sw_params(pcm, params);
}

}  // namespace audio
