#include "tests/support/AlsaTestConfig.hpp"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

AlsaConfig& AlsaConfig::FileDevice(const std::string& name, const std::string& description,
                                   const std::string& infile)
{
    m_devices += "pcm." + name + " {\n    type file\n    slave.pcm null\n    file \"/dev/null\"\n" +
                 "    infile \"" + infile + "\"\n    format raw\n" +
                 "    hint { show on description \"" + description + "\" }\n}\n";
    return *this;
}

AlsaConfig& AlsaConfig::TestDevice(const std::string& name, const std::string& description,
                                   const std::string& options)
{
    m_devices += "pcm." + name + " {\n    type tonewisetest\n    " + options + "\n" +
                 "    hint { show on description \"" + description + "\" }\n}\n";
    return *this;
}

AlsaConfig& AlsaConfig::PipeWireDevices()
{
    m_devices += "</usr/share/alsa/alsa.conf.d/50-pipewire.conf>\n"
                 "</usr/share/alsa/alsa.conf.d/99-pipewire-default.conf>\n";
    return *this;
}

AlsaConfig& AlsaConfig::PulseAudioDevices()
{
    m_devices += "</usr/share/alsa/alsa.conf.d/50-pulseaudio.conf>\n"
                 "</etc/alsa/conf.d/99-pulseaudio-default.conf.example>\n";
    return *this;
}

AlsaConfig& AlsaConfig::Raw(const std::string& text)
{
    m_devices += text + "\n";
    return *this;
}

namespace {

constexpr char kStockConfig[] = "/usr/share/alsa/alsa.conf";

// The stock configuration without its top-level hooks. Those load the
// machine's own additions (/etc/alsa/conf.d, /etc/asound.conf, ~/.asoundrc):
// with pipewire-alsa or the PulseAudio plug-in installed they add "default"
// and server PCMs, and a test that means "these devices and no others" must
// not see them. The hooks of sections (cards.@hooks) stay.
std::string StockConfigWithoutHooks()
{
    std::ifstream file(kStockConfig);
    std::stringstream text;
    text << file.rdbuf();
    std::string config = text.str();
    const std::string::size_type start = config.find("\n@hooks [");
    if (start == std::string::npos) {
        return config;
    }
    int depth = 0;
    for (std::string::size_type i = config.find('[', start); i < config.size(); ++i) {
        if (config[i] == '[') {
            ++depth;
        } else if (config[i] == ']' && --depth == 0) {
            return config.erase(start + 1, i + 1 - (start + 1));
        }
    }
    return config;
}

}  // namespace

std::string AlsaConfig::Text() const
{
    return StockConfigWithoutHooks() + "pcm_type.tonewisetest { lib \"" + TONEWISE_TEST_PCM_MODULE +
           "\" }\n" + m_devices;
}

std::string AlsaConfig::Write(const std::string& fileName) const
{
    const std::string path = m_dir.file(fileName);
    WriteFile(path, Text());
    return path;
}

void AlsaConfig::Install(const std::string& fileName) const
{
    setenv("ALSA_CONFIG_PATH", Write(fileName).c_str(), 1);
    // alsa-lib caches its configuration; the next use reads the new file.
    snd_config_update_free_global();
}

}  // namespace testsupport
