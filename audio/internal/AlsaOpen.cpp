/*
 * Looks up the PCM's type in ALSA's configuration first, so that the JACK case is answered before
 * snd_pcm_open is reached.
 */
#include "audio/internal/AlsaOpen.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>

#include "audio/internal/AlsaDiagnostics.hpp"
#include "audio/internal/AlsaSoundServer.hpp"

namespace audio {

int OpenCapturePcm(const std::string& id, snd_pcm_t*& pcm)
{
    // Comes first because both the lookup and the open go through alsa-lib.
    SilenceAlsaDiagnostics();
    pcm = nullptr;
    if (PcmType(id) == "jack" && !JackServerListens()) {
        return -ECONNREFUSED;
    }
    const int error = snd_pcm_open(&pcm, id.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error < 0) {
        pcm = nullptr;
    }
    return error;
}

}  // namespace audio
