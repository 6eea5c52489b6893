// The device list and the device probes on ALSA: the PCMs that ALSA's hints
// name, each probed once for the capture format.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "audio/Capture.hpp"
#include "audio/internal/AlsaDiagnostics.hpp"
#include "audio/internal/AlsaFormat.hpp"
#include "audio/internal/AlsaOpen.hpp"
#include "audio/internal/AlsaSoundServer.hpp"

namespace audio {
namespace {

// One text value of a hint, owned; empty when the hint lacks it.
std::string HintText(const void* hint, const char* id)
{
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
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

enum class FormatProbe { Accepted, CannotOpen, RefusesFormat };

FormatProbe ProbeCaptureFormat(const std::string& id)
{
    snd_pcm_t* pcm = nullptr;
    if (OpenCapturePcm(id, pcm) < 0) {
        return FormatProbe::CannotOpen;
    }
    const bool accepted = ConfigureCaptureFormat(pcm) == 0;
    snd_pcm_close(pcm);
    return accepted ? FormatProbe::Accepted : FormatProbe::RefusesFormat;
}

// Adds a suitable device to the list; a sound server's default input that
// the list holds already under another name is not added again.
void AddSuitable(CaptureDeviceList& list, const std::string& id, const std::string& description)
{
    const SoundServerInput input = SoundServerInputOf(id);
    if (input.server.empty()) {
        list.suitable.push_back(CaptureDevice{id, description});
        return;
    }
    const std::string serverDescription = SoundServerInputDescription(input.server);
    for (CaptureDevice& device : list.suitable) {
        if (device.description == serverDescription) {
            if (input.isServerName) {
                device.id = id;  // the name that stays the server's whatever "default" is
            }
            return;
        }
    }
    list.suitable.push_back(CaptureDevice{id, serverDescription});
}

}  // namespace

bool AcceptsCaptureFormat(const std::string& id)
{
    return ProbeCaptureFormat(id) == FormatProbe::Accepted;
}

bool IsCaptureDeviceId(const std::string& id)
{
    // Only an unknown name gives -ENOENT; a busy device, say, gives -EBUSY.
    snd_pcm_t* pcm = nullptr;
    const int error = OpenCapturePcm(id, pcm);
    if (pcm != nullptr) {
        snd_pcm_close(pcm);
    }
    return error != -ENOENT;
}

std::string OpenFailureText(const std::string& id)
{
    snd_pcm_t* pcm = nullptr;
    const int error = OpenCapturePcm(id, pcm);
    if (pcm != nullptr) {
        snd_pcm_close(pcm);
        return "the device refused to open";
    }
    return CaptureErrorText(error);
}

CaptureDeviceList ScanCaptureDevices()
{
    SilenceAlsaDiagnostics();
    CaptureDeviceList list;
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
        ++list.deviceCount;
        switch (ProbeCaptureFormat(name)) {
        case FormatProbe::CannotOpen:
            ++list.unopenedCount;
            continue;
        case FormatProbe::RefusesFormat:
            ++list.refusingCount;
            continue;
        case FormatProbe::Accepted:
            break;
        }
        const std::string description = FoldLines(HintText(*hint, "DESC"));
        AddSuitable(list, name, description.empty() ? name : description);
    }
    snd_device_name_free_hint(hints);
    std::stable_sort(list.suitable.begin(), list.suitable.end(), LessIgnoringCase);
    return list;
}

}  // namespace audio
