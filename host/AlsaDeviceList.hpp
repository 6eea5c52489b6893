// The ALSA capture devices the system names, and which of them can record
// what the tuner needs: signed 16-bit little-endian, 2 channels, exactly
// 44100 Hz.
#pragma once

#include <string>
#include <vector>

namespace host {

struct CaptureDevice {
    std::string pcmName;      // what snd_pcm_open takes, e.g. "hw:CARD=PCH,DEV=0"
    std::string description;  // what a person reads, newlines folded into spaces
};

class AlsaDeviceList {
public:
    // Asks ALSA for its PCM hints and probes every capture device once
    // (opened without blocking, so a busy or absent device is only skipped).
    // The "null" device, which accepts everything and never delivers sound,
    // is left out of both the count and the list.
    static AlsaDeviceList Scan();

    // How many capture devices the system names at all, suitable or not.
    int CaptureDeviceCount() const { return m_captureDeviceCount; }

    // The devices that accept the capture format, sorted by description
    // without regard to case; devices with equal descriptions keep ALSA's order.
    const std::vector<CaptureDevice>& SuitableDevices() const { return m_suitable; }

private:
    int m_captureDeviceCount = 0;
    std::vector<CaptureDevice> m_suitable;
};

// Opens pcmName for capture without blocking and tries the capture format.
bool AcceptsCaptureFormat(const char* pcmName);

}  // namespace host
