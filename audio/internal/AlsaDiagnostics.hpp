// alsa-lib prints its own diagnostics to stderr (an unknown PCM name, an
// unplugged device, an interrupted plug-in read), some of them from the
// capture thread. Our programs say what went wrong in words of their own.
#pragma once

namespace audio {

// Routes alsa-lib's diagnostics to nowhere. Process-wide, done once; safe to
// call from any thread.
void SilenceAlsaDiagnostics();

}  // namespace audio
