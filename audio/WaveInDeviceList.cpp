// The device list and the device probes on wave-in (WinMM): every device
// the system counts, asked whether it takes the capture format, listed by
// its product name in full (internal/WaveInProductName.hpp). A device's id
// is its wave-in number, in decimal.
#include <windows.h>
#include <mmsystem.h>
#include <mmdeviceapi.h>
// After the headers whose identifiers are defined elsewhere (libuuid): only
// the property keys below are defined here.
#include <initguid.h>
#include <functiondiscoverykeys_devpkey.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "audio/Capture.hpp"
#include "audio/internal/WaveInProductName.hpp"

namespace audio {
namespace {

// Strict ordering for the sort below: descriptions differing only in case compare as equal, and a
// description that is a prefix of another comes first.
bool LessIgnoringCase(const CaptureDevice& a, const CaptureDevice& b)
{
    return std::lexicographical_compare(a.description.begin(), a.description.end(),
                                        b.description.begin(), b.description.end(),
                                        [](char x, char y) {
                                            // tolower is undefined for negative values other than
                                            // EOF, which a plain char above 127 can become, hence
                                            // the casts.
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

// The nine-digit limit keeps the value at 999999999 or less, which fits a UINT, so strtoul cannot
// overflow. Signs and spaces are refused too: "-1" never turns into a huge id. On false, id is
// left untouched.
bool ParseId(const std::string& text, UINT& id)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = static_cast<UINT>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// The endpoint id of a wave-in device, through waveInMessage: messages of
// the Windows driver kit's mmddk.h, which the MinGW-w64 headers lack.
constexpr UINT kQueryFunctionInstanceId = DRV_RESERVED + 17;
constexpr UINT kQueryFunctionInstanceIdSize = DRV_RESERVED + 18;

// COM on the calling thread for as long as the object lives, if it has no
// COM yet; one that has any works as it is.
class ComOnThisThread {
public:
    ComOnThisThread() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComOnThisThread()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;

private:
    HRESULT m_result;
};

// The friendly name of the audio endpoint that wave-in device id stands
// for; empty when the system names none.
std::wstring EndpointName(IMMDeviceEnumerator* endpoints, UINT id)
{
    HWAVEIN device = reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(id));
    // A ULONG on Windows; Wine writes a DWORD_PTR. Zeroed, the wider one
    // holds either.
    DWORD_PTR bytes = 0;
    if (endpoints == nullptr ||
        waveInMessage(device, kQueryFunctionInstanceIdSize, reinterpret_cast<DWORD_PTR>(&bytes),
                      0) != MMSYSERR_NOERROR ||
        bytes < sizeof(wchar_t))
        return {};
    std::wstring endpointId(bytes / sizeof(wchar_t), L'\0');
    if (waveInMessage(device, kQueryFunctionInstanceId,
                      reinterpret_cast<DWORD_PTR>(endpointId.data()), bytes) != MMSYSERR_NOERROR)
        return {};
    std::wstring name;
    IMMDevice* endpoint = nullptr;
    if (SUCCEEDED(endpoints->GetDevice(endpointId.c_str(), &endpoint))) {
        IPropertyStore* properties = nullptr;
        if (SUCCEEDED(endpoint->OpenPropertyStore(STGM_READ, &properties))) {
            PROPVARIANT value;
            PropVariantInit(&value);
            if (SUCCEEDED(properties->GetValue(PKEY_Device_FriendlyName, &value)) &&
                value.vt == VT_LPWSTR && value.pwszVal != nullptr)
                name = value.pwszVal;
            PropVariantClear(&value);
            properties->Release();
        }
        endpoint->Release();
    }
    return name;
}

// A query opens nothing, so there is no handle to receive or close.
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
    // Ids run from 0 to the count less one: with two devices "1" is known and "2" is not.
    return ParseId(id, number) && number < waveInGetNumDevs();
}

std::string OpenFailureText(const std::string& id)
{
    UINT number = 0;
    if (!ParseId(id, number))
        return ErrorText(MMSYSERR_BADDEVICEID);
    WAVEFORMATEX format = WaveInCapture::CaptureFormat();
    HWAVEIN device = nullptr;
    // Unlike the query, this really opens the device, so a busy one shows its error. No callback
    // is needed, and a successful open is closed at once to leave the device free.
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
    const ComOnThisThread com;
    IMMDeviceEnumerator* endpoints = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&endpoints))))
        endpoints = nullptr;
    const UINT count = waveInGetNumDevs();
    list.deviceCount = int(count);
    for (UINT id = 0; id < count; ++id) {
        if (QueryFormat(id) != MMSYSERR_NOERROR) {
            ++list.refusingCount;
            continue;
        }
        WAVEINCAPSW caps{};
        if (waveInGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) {
            ++list.unopenedCount;
            continue;
        }
        // Devices with equal names are all listed, each under its own id.
        list.suitable.push_back(CaptureDevice{
            std::to_string(id), WaveInProductName(caps.szPname, EndpointName(endpoints, id))});
    }
    if (endpoints != nullptr)
        endpoints->Release();
    std::stable_sort(list.suitable.begin(), list.suitable.end(), LessIgnoringCase);
    return list;
}

}  // namespace audio
