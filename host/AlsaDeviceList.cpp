/*
 * Turns ALSA's PCM name hints into the list of capture devices the tuner can use. Scan filters the
 * hints by name and direction, counts what is left, opens each remaining device through
 * AcceptsCaptureFormat and sorts those that pass. Each probe closes its own handle, and the hint
 * array is freed once the walk is over.
 */
#include "host/AlsaDeviceList.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/AlsaDiagnostics.hpp"
#include "host/internal/AlsaFormat.hpp"

namespace host {
namespace {

// One text value of a hint, owned; empty when the hint lacks it.
std::string HintText(const void* hint, const char* id)
{
    // ALSA returns a malloc'd string that the caller must free, hence the copy and the free.
    char* value = snd_device_name_get_hint(hint, id);
    if (value == nullptr) {
        return std::string();
    }
    std::string text(value);
    std::free(value);
    return text;
}

// ALSA descriptions come in lines ("card name\ndevice name"); a combo box
// shows one line.
std::string FoldLines(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool LessIgnoringCase(const CaptureDevice& a, const CaptureDevice& b)
{
    return std::lexicographical_compare(a.description.begin(), a.description.end(),
                                        b.description.begin(), b.description.end(),
                                        [](char x, char y) {
                                            // tolower is undefined for negative char values, which
                                            // bytes above 127 can be, so each goes through
                                            // unsigned char first.
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

}  // namespace

bool AcceptsCaptureFormat(const char* pcmName)
{
    SilenceAlsaDiagnostics();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
        return false;
    }
    const bool accepted = ConfigureCaptureFormat(pcm) == 0;
    snd_pcm_close(pcm);
    return accepted;
}

AlsaDeviceList AlsaDeviceList::Scan()
{
    SilenceAlsaDiagnostics();
    AlsaDeviceList list;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) {
        return list;
    }
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string name = HintText(*hint, "NAME");
        const std::string direction = HintText(*hint, "IOID");  // empty: both directions
        if (name.empty() || name == "null" || (!direction.empty() && direction != "Input")) {
            continue;
        }
        // Counted before the probe: of three inputs with one busy, the count is 3 and the list
        // holds at most 2.
        ++list.m_captureDeviceCount;
        if (!AcceptsCaptureFormat(name.c_str())) {
            continue;
        }
        std::string description = FoldLines(HintText(*hint, "DESC"));
        // A device without a description is listed under its PCM name.
        list.m_suitable.push_back(CaptureDevice{name, description.empty() ? name : description});
    }
    snd_device_name_free_hint(hints);
    std::stable_sort(list.m_suitable.begin(), list.m_suitable.end(), LessIgnoringCase);
    return list;
}

}  // namespace host
