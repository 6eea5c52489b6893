#include "tests/support/AlsaTestConfig.hpp"

#include <alsa/asoundlib.h>

#include <cstdlib>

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

AlsaConfig& AlsaConfig::Raw(const std::string& text)
{
    m_devices += text + "\n";
    return *this;
}

std::string AlsaConfig::Text() const
{
    return std::string("</usr/share/alsa/alsa.conf>\n") + "pcm_type.tonewisetest { lib \"" +
           TONEWISE_TEST_PCM_MODULE + "\" }\n" + m_devices;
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
