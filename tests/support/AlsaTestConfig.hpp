// An ALSA configuration of the tests' own, so that capture runs on real
// alsa-lib code without a sound card and without the machine's own devices.
#pragma once

#include <string>

#include "tests/support/TestFiles.hpp"

namespace testsupport {

// The stock alsa.conf first (or "null" would be undefined), without the
// machine's own additions (a sound server's ALSA plug-in adds devices there),
// then the test device type and the given devices. Each device is a block of configuration
// text for one pcm.NAME.
class AlsaConfig {
public:
    explicit AlsaConfig(const TempDir& dir) : m_dir(dir) {}
    // A file PCM over "null" reading infile (a raw recording or a FIFO).
    AlsaConfig& FileDevice(const std::string& name, const std::string& description,
                           const std::string& infile);
    // A device of the test device type (tests/support/TestPcmDevice.cpp).
    AlsaConfig& TestDevice(const std::string& name, const std::string& description,
                           const std::string& options);
    // pipewire-alsa's two devices, "pipewire" and "default", as the package
    // installs them (tests/support/PipeWireSession runs a server for them).
    AlsaConfig& PipeWireDevices();
    // libasound2-plugins' "pulse", and "default" as its example makes it
    // (pipewire-pulse serves them in a PipeWireSession).
    AlsaConfig& PulseAudioDevices();
    // Any other definition, as it stands.
    AlsaConfig& Raw(const std::string& text);
    std::string Text() const;
    // Writes the file and returns its path.
    std::string Write(const std::string& fileName = "asound.conf") const;
    // Writes it and points this process's alsa-lib at it.
    void Install(const std::string& fileName = "asound.conf") const;

private:
    const TempDir& m_dir;
    std::string m_devices;
};

}  // namespace testsupport
