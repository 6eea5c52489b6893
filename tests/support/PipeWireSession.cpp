/*
 * Runs a private audio stack out of a temporary directory. Start() brings up the bus, the server,
 * the session manager and the pulse server in the order they depend on each other, then makes a
 * null sink and waits until it is the default input. Each child goes through Spawn(), which points
 * it at this session's sockets and gives it log files that the failure messages quote. PlayTone()
 * needs the sink that Start() made. Stop(), which the destructor also calls, drops the children in
 * reverse order.
 */
#include "tests/support/PipeWireSession.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>

namespace testsupport {
namespace {

// The sink is created under this name, pw-play targets it and Start() looks for it in the
// metadata, so all three have to use the same text.
constexpr char kSinkName[] = "tonewise-tone";
constexpr int kToneRateHz = 44100;

// A file that stands for each package, and the package to name when it is absent. "pipewire" has
// to stay ahead of the longer names that contain it, see MissingPackages().
const char* const kPrograms[][2] = {
    {"/usr/bin/pipewire", "pipewire"},
    {"/usr/bin/wireplumber", "wireplumber"},
    {"/usr/bin/pipewire-pulse", "pipewire-pulse"},
    {"/usr/bin/pw-cli", "pipewire-bin"},
    {"/usr/bin/pw-play", "pipewire-bin"},
    {"/usr/bin/pw-metadata", "pipewire-bin"},
    {"/usr/share/alsa/alsa.conf.d/50-pipewire.conf", "pipewire-alsa"},
    {"/usr/bin/dbus-daemon", "dbus"},
    {"/usr/share/alsa/alsa.conf.d/50-pulseaudio.conf", "libasound2-plugins"},
};

// True for sockets and directories too, which Start() relies on; any stat error counts as absent.
bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Low byte first, as WAV wants it on any host: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00 00.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A 16-bit stereo WAV file of a sine, both channels equal.
void WriteToneWav(const std::string& path, double frequencyHz, double amplitude, int seconds)
{
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds) * kToneRateHz;
    // Two channels of 2 bytes make 4 bytes a frame, so one second is 44100 frames or 176400 bytes.
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 2, 2);
    PutLe(out, kToneRateHz, 4);
    PutLe(out, kToneRateHz * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    const double step = 2.0 * M_PI * frequencyHz / kToneRateHz;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // An amplitude of up to 1.0 keeps the sample within 16 bits, as the peak is then 32767.
        const auto sample = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(step * static_cast<double>(i))));
        PutLe(out, static_cast<std::uint16_t>(sample), 2);
        PutLe(out, static_cast<std::uint16_t>(sample), 2);
    }
}

}  // namespace

PipeWireSession::~PipeWireSession()
{
    // Destroying the members alone would leave out the SIGCONT that a paused server needs.
    Stop();
}

std::string PipeWireSession::MissingPackages()
{
    std::string missing;
    for (const auto& [path, package] : kPrograms) {
        // The search is by substring and keeps a package with several files from being named
        // twice. With "pipewire-pulse" already in the list, "pipewire" would count as named, hence
        // the table's order.
        if (!Exists(path) && missing.find(package) == std::string::npos) {
            missing += missing.empty() ? package : std::string(" ") + package;
        }
    }
    return missing;
}

std::map<std::string, std::string> PipeWireSession::Environment() const
{
    return {{"XDG_RUNTIME_DIR", m_dir.file("run")},
            {"PIPEWIRE_RUNTIME_DIR", m_dir.file("run")},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.file("bus")}};
}

void PipeWireSession::Install() const
{
    // Replaces values already set and does not put them back, so this holds for the rest of the
    // process.
    for (const auto& [key, value] : Environment()) {
        setenv(key.c_str(), value.c_str(), 1);
    }
}

std::unique_ptr<ChildProcess> PipeWireSession::Spawn(const std::vector<std::string>& argv,
                                                     const std::string& logName) const
{
    std::map<std::string, std::string> env = Environment();
    // The servers keep their configuration and state out of the real home.
    env["HOME"] = m_dir.file("home");
    // The XDG variables take precedence over HOME, so HOME alone would not redirect a program that
    // inherited them.
    env["XDG_CONFIG_HOME"] = m_dir.file("home/.config");
    env["XDG_STATE_HOME"] = m_dir.file("home/.local/state");
    return std::make_unique<ChildProcess>(argv, env, m_dir.file(logName + ".out"),
                                          m_dir.file(logName + ".err"));
}

::testing::AssertionResult PipeWireSession::Start()
{
    const std::string missing = MissingPackages();
    if (!missing.empty()) {
        return ::testing::AssertionFailure() << "Not installed: " << missing;
    }
    // Runtime directories are to be open to their owner only, hence 0700.
    mkdir(m_dir.file("run").c_str(), 0700);
    mkdir(m_dir.file("home").c_str(), 0700);
    // The log argument has to be the logName that the part was given in Spawn().
    const auto failed = [&](const std::string& part, const std::string& log) {
        return ::testing::AssertionFailure()
               << part << " did not come up: " << ReadFile(m_dir.file(log + ".err"));
    };

    // With --nofork the daemon stays the process that m_bus holds, instead of leaving it for a
    // background copy.
    m_bus = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--address=unix:path=" + m_dir.file("bus")},
                  "dbus");
    if (!WaitUntil([&] { return Exists(m_dir.file("bus")); })) {
        return failed("The session bus", "dbus");
    }
    m_server = Spawn({"/usr/bin/pipewire"}, "pipewire");
    if (!WaitUntil([&] { return Exists(m_dir.file("run/pipewire-0")); })) {
        return failed("pipewire", "pipewire");
    }
    // Not waited for here: the check of the default input at the end shows whether it works.
    m_sessionManager = Spawn({"/usr/bin/wireplumber"}, "wireplumber");
    m_pulse = Spawn({"/usr/bin/pipewire-pulse"}, "pipewire-pulse");
    if (!WaitUntil([&] { return Exists(m_dir.file("run/pulse/native")); })) {
        return failed("pipewire-pulse", "pipewire-pulse");
    }

    int status = 0;
    // pw-cli ends once it has made the node; object.linger keeps the sink alive after its creator
    // disconnects.
    auto sink =
        Spawn({"/usr/bin/pw-cli", "create-node", "adapter",
               std::string("{ factory.name=support.null-audio-sink node.name=") + kSinkName +
                   " media.class=Audio/Sink object.linger=true"
                   " audio.position=[FL FR] }"},
              "pw-cli");
    if (!sink->Wait(std::chrono::seconds(20), status) || status != 0) {
        return failed("The null sink", "pw-cli");
    }
    // The session manager makes the sink (its monitor) the default input.
    const bool isDefault = WaitUntil([&] {
        // Asks anew on each try. A query that fails just lacks the sink's name in its output and
        // leads to another try.
        auto query = Spawn({"/usr/bin/pw-metadata", "-n", "default", "0", "default.audio.source"},
                           "pw-metadata");
        int ended = 0;
        return query->Wait(std::chrono::seconds(5), ended) &&
               ReadFile(m_dir.file("pw-metadata.out")).find(kSinkName) != std::string::npos;
    });
    if (!isDefault) {
        return failed("wireplumber (the default input)", "wireplumber");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PipeWireSession::PlayTone(double frequencyHz, double amplitude,
                                                     int seconds)
{
    // The old player goes first, because the file it plays from is overwritten next.
    StopTone();
    const std::string wav = m_dir.file("tone.wav");
    WriteToneWav(wav, frequencyHz, amplitude, seconds);
    m_tone = Spawn({"/usr/bin/pw-play", "--target", kSinkName, wav}, "pw-play");
    // Looked at once, right after the start: success means that the player runs, not that sound
    // has reached the sink.
    if (!m_tone->running()) {
        return ::testing::AssertionFailure()
               << "pw-play ended at once: " << ReadFile(m_dir.file("pw-play.err"));
    }
    return ::testing::AssertionSuccess();
}

void PipeWireSession::StopTone()
{
    m_tone.reset();
}

void PipeWireSession::KillServer()
{
    // The handle stays in place for Stop() to clear; without a server this does nothing.
    if (m_server) {
        m_server->Kill(SIGKILL);
    }
}

void PipeWireSession::PauseServer()
{
    if (m_server) {
        // A stopped process keeps its sockets open, so clients see silence from it rather than a
        // disconnect.
        m_server->Kill(SIGSTOP);
    }
}

void PipeWireSession::ResumeServer()
{
    if (m_server) {
        // SIGCONT leaves a running process as it is, so Stop() can call this without knowing
        // whether the server was paused.
        m_server->Kill(SIGCONT);
    }
}

void PipeWireSession::Stop()
{
    ResumeServer();  // a stopped server would not end

    // Clients first, the bus last.
    m_tone.reset();
    m_pulse.reset();
    m_sessionManager.reset();
    m_server.reset();
    m_bus.reset();
}

}  // namespace testsupport
