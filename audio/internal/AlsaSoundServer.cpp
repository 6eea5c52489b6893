#include "audio/internal/AlsaSoundServer.hpp"

#include <alsa/asoundlib.h>

#include <cstring>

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

// The field's value as text ("" when absent or neither string nor integer).
std::string FieldText(snd_config_t* definition, const char* field)
{
    snd_config_t* node = nullptr;
    if (snd_config_search(definition, field, &node) < 0) {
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

// pipewire-alsa's "-1" and an empty or absent field all mean "the default".
bool NamesTheDefault(const std::string& target)
{
    return target.empty() || target == "-1";
}

}  // namespace

SoundServerInput SoundServerInputOf(const std::string& pcmName)
{
    SoundServerInput input;
    if (snd_config_update() < 0 || snd_config == nullptr) {
        return input;
    }
    snd_config_t* definition = nullptr;
    if (snd_config_search_definition(snd_config, "pcm", pcmName.c_str(), &definition) < 0) {
        return input;
    }
    const std::string type = FieldText(definition, "type");
    for (const ServerPlugin& plugin : kServerPlugins) {
        if (type == plugin.type && NamesTheDefault(FieldText(definition, plugin.targetField))) {
            input.server = plugin.server;
            input.isServerName = pcmName == plugin.type;
        }
    }
    snd_config_delete(definition);
    return input;
}

std::string SoundServerInputDescription(const std::string& server)
{
    return "Default input (" + server + ")";
}

}  // namespace audio
