// The device list and the device probes on wave-in (WinMM): every device
// the system counts, asked whether it takes the capture format, listed by
// its product name. A device's id is its wave-in number, in decimal.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "audio/Capture.hpp"

namespace audio {
namespace {

bool LessIgnoringCase(const CaptureDevice& a, const CaptureDevice& b)
{
    return std::lexicographical_compare(a.description.begin(), a.description.end(),
                                        b.description.begin(), b.description.end(),
                                        [](char x, char y) {
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

bool ParseId(const std::string& text, UINT& id)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = static_cast<UINT>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

MMRESULT QueryFormat(UINT id)
{
    WAVEFORMATEX format = WaveInCapture::CaptureFormat();
    return waveInOpen(nullptr, id, &format, 0, 0, WAVE_FORMAT_QUERY);
}

std::string ErrorText(MMRESULT result)
{
    char text[MAXERRORLENGTH] = {};
    if (waveInGetErrorTextA(result, text, sizeof text) != MMSYSERR_NOERROR)
        return "wave-in error " + std::to_string(result);
    return text;
}

}  // namespace

bool AcceptsCaptureFormat(const std::string& id)
{
    UINT number = 0;
    return ParseId(id, number) && QueryFormat(number) == MMSYSERR_NOERROR;
}

bool IsCaptureDeviceId(const std::string& id)
{
    UINT number = 0;
    return ParseId(id, number) && number < waveInGetNumDevs();
}

std::string OpenFailureText(const std::string& id)
{
    UINT number = 0;
    if (!ParseId(id, number))
        return ErrorText(MMSYSERR_BADDEVICEID);
    WAVEFORMATEX format = WaveInCapture::CaptureFormat();
    HWAVEIN device = nullptr;
    const MMRESULT result = waveInOpen(&device, number, &format, 0, 0, CALLBACK_NULL);
    if (result == MMSYSERR_NOERROR) {
        waveInClose(device);
        return "the device refused to open";
    }
    return ErrorText(result);
}

std::string CaptureErrorText(int error)
{
    if (error == WaveInCapture::kSilentDeviceError)
        return "No audio arrived for " + std::to_string(WaveInCapture::kSilenceLimitMs / 1000) +
               " s";
    return ErrorText(static_cast<MMRESULT>(error < 0 ? -error : error));
}

CaptureDeviceList ScanCaptureDevices()
{
    CaptureDeviceList list;
    const UINT count = waveInGetNumDevs();
    list.deviceCount = int(count);
    for (UINT id = 0; id < count; ++id) {
        if (QueryFormat(id) != MMSYSERR_NOERROR) {
            ++list.refusingCount;
            continue;
        }
        WAVEINCAPSA caps{};
        if (waveInGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) {
            ++list.unopenedCount;
            continue;
        }
        // Devices with equal names are all listed, each under its own id.
        list.suitable.push_back(CaptureDevice{std::to_string(id), caps.szPname});
    }
    std::stable_sort(list.suitable.begin(), list.suitable.end(), LessIgnoringCase);
    return list;
}

}  // namespace audio
