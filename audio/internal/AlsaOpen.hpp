// Opening a PCM for capture, for the probes and the capture alike.
#pragma once

#include <string>

struct _snd_pcm;

namespace audio {

// Opens the PCM named id for capture without blocking: 0, or a negative ALSA
// error with pcm null. A device of the JACK plug-in ("type jack") while no
// JACK server listens is not opened at all but answers -ECONNREFUSED:
// opening it would have libjack print its own lines on stderr (it has no
// quiet mode that reaches it through ALSA) and try to start a server.
int OpenCapturePcm(const std::string& id, _snd_pcm*& pcm);

}  // namespace audio
