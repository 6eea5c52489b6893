#include "audio/internal/AlsaSoundServer.hpp"

#include <alsa/asoundlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace audio {
namespace {

struct ServerPlugin {
    const char* type;         // the PCM type the server's ALSA plug-in registers
    const char* targetField;  // the field that picks a node or device of its own
    const char* server;
};

constexpr ServerPlugin kServerPlugins[] = {
    {"pipewire", "capture_node", "PipeWire"},
    {"pulse", "device", "PulseAudio"},
};

// A PCM's definition in ALSA's configuration, searched once.
class PcmDefinition {
public:
    explicit PcmDefinition(const std::string& pcmName)
    {
        if (snd_config_update() < 0 || snd_config == nullptr ||
            snd_config_search_definition(snd_config, "pcm", pcmName.c_str(), &m_definition) < 0) {
            m_definition = nullptr;
        }
    }
    ~PcmDefinition()
    {
        if (m_definition != nullptr) {
            snd_config_delete(m_definition);
        }
    }
    PcmDefinition(const PcmDefinition&) = delete;
    PcmDefinition& operator=(const PcmDefinition&) = delete;

    // The field's value as text ("" when absent or neither string nor integer).
    std::string Field(const char* field) const
    {
        snd_config_t* node = nullptr;
        if (m_definition == nullptr || snd_config_search(m_definition, field, &node) < 0) {
            return std::string();
        }
        const char* text = nullptr;
        if (snd_config_get_string(node, &text) == 0 && text != nullptr) {
            return text;
        }
        long number = 0;
        if (snd_config_get_integer(node, &number) == 0) {
            return std::to_string(number);
        }
        return std::string();
    }

private:
    snd_config_t* m_definition = nullptr;
};

// pipewire-alsa's "-1" and an empty or absent field all mean "the default".
bool NamesTheDefault(const std::string& target)
{
    return target.empty() || target == "-1";
}

// The PulseAudio client library's choice of server socket, for the cases
// that need no configuration file: PULSE_SERVER when it names a local
// socket, else the per-user socket in the runtime directory. Empty when the
// server is elsewhere (a TCP address) or cannot be placed.
std::string PulseSocketPath()
{
    if (const char* server = std::getenv("PULSE_SERVER")) {
        const std::string value = server;
        if (value.rfind("unix:", 0) == 0) {
            return value.substr(5);
        }
        return value.rfind('/', 0) == 0 ? value : std::string();
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime != nullptr ? runtime : "/run/user/" + std::to_string(getuid());
    return dir + "/pulse/native";
}

// A connected socket to the unix socket at path, or -1.
int ConnectTo(const std::string& path)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The command name (/proc/PID/comm) of the process that listens on the unix
// socket at path; empty when nobody answers.
std::string ListenerCommand(const std::string& path)
{
    const int fd = ConnectTo(path);
    if (fd < 0) {
        return std::string();
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0;
    close(fd);
    std::string command;
    if (known) {
        std::getline(std::ifstream("/proc/" + std::to_string(peer.pid) + "/comm"), command);
    }
    return command;
}

// Whether the PulseAudio server that the pulse plug-in reaches is PipeWire's
// (pipewire-pulse, or the pulse module inside the pipewire process): the
// process that owns the socket says so by its name. A genuine PulseAudio
// server is "pulseaudio".
bool PulseServerIsPipeWire()
{
    return ListenerCommand(PulseSocketPath()).rfind("pipewire", 0) == 0;
}

}  // namespace

std::string PcmType(const std::string& pcmName)
{
    return PcmDefinition(pcmName).Field("type");
}

bool JackServerListens()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    const int fd = ConnectTo("/dev/shm/jack_" + std::string(name != nullptr ? name : "default") +
                             "_" + std::to_string(getuid()) + "_0");
    if (fd >= 0) {
        close(fd);
    }
    return fd >= 0;
}

bool IsSoundServerPcm(const std::string& pcmName)
{
    const std::string type = PcmType(pcmName);
    return type == "pipewire" || type == "pulse" || type == "jack";
}

SoundServerInput SoundServerInputOf(const std::string& pcmName)
{
    SoundServerInput input;
    const PcmDefinition definition(pcmName);
    const std::string type = definition.Field("type");
    for (const ServerPlugin& plugin : kServerPlugins) {
        if (type == plugin.type && NamesTheDefault(definition.Field(plugin.targetField))) {
            input.server = plugin.server;
            input.isServerName = pcmName == plugin.type;
        }
    }
    // On a PipeWire desktop the pulse plug-in reaches the same server again,
    // through pipewire-pulse: the same input, by PipeWire's name.
    if (input.server == "PulseAudio" && PulseServerIsPipeWire()) {
        input.server = "PipeWire";
        input.isServerName = false;
    }
    return input;
}

std::string SoundServerInputDescription(const std::string& server)
{
    return "Default input (" + server + ")";
}

}  // namespace audio
