/*
 * Installs an empty process-wide handler in alsa-lib; concurrent first callers wait until it is in
 * place.
 */
#include "audio/internal/AlsaDiagnostics.hpp"

#include <alsa/asoundlib.h>

#include <mutex>

namespace audio {
namespace {

void DiscardAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaDiagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&DiscardAlsaDiagnostic); });
}

}  // namespace audio
