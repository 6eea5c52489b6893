// Which PCMs of ALSA's list are a sound server's default input under another
// name. pipewire-alsa defines two, "pipewire" and "default" ("Default ALSA
// Output (currently PipeWire Media Server)"), the PulseAudio plug-in likewise
// "pulse" and "default": one source offered twice, under a description that
// says "Output". The device list offers such PCMs once, as the server's
// default input. On a PipeWire desktop with the PulseAudio plug-in installed
// as well, "pulse" reaches PipeWire through pipewire-pulse: all of them are
// then PipeWire's one default input.
#pragma once

#include <string>

namespace audio {

struct SoundServerInput {
    std::string server;         // "PipeWire" or "PulseAudio"; empty: no such alias
    bool isServerName = false;  // named after the server it reaches ("pipewire", "pulse")
};

// Reads the PCM's definition in ALSA's configuration. A PCM of the server's
// type that names a node or device of its own is a device of its own, not an
// alias. For a pulse PCM it asks who listens on the PulseAudio socket
// (PULSE_SERVER, or $XDG_RUNTIME_DIR/pulse/native): the peer process of a
// connection there, by its name.
SoundServerInput SoundServerInputOf(const std::string& pcmName);

// The type that ALSA's configuration gives the PCM ("hw", "pipewire", ...);
// empty for a name it does not define.
std::string PcmType(const std::string& pcmName);

// Whether a JACK server takes connections on the socket that libjack (JACK 2)
// tries first: /dev/shm/jack_NAME_UID_0, NAME from JACK_DEFAULT_SERVER or
// "default". A socket file that a crashed server left behind refuses.
bool JackServerListens();

// Whether the PCM is a sound server's client (ALSA's configuration defines
// it with the type of PipeWire's, PulseAudio's or JACK's plug-in), so that
// its failure means the server went away.
bool IsSoundServerPcm(const std::string& pcmName);

// What the list calls the server's default input: "Default input (PipeWire)".
std::string SoundServerInputDescription(const std::string& server);

}  // namespace audio
