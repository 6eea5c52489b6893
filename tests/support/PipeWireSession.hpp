// A private PipeWire session for the tests, as a desktop runs one: its own
// runtime directory and session bus, the pipewire server, wireplumber and
// pipewire-pulse from Debian, a null sink, and a tone played into that sink
// with pw-play. The sink's monitor is then the session's default input, which
// the ALSA devices "pipewire" and "default" of pipewire-alsa record from.
//
// Programs under test reach the session through Environment() and an ALSA
// configuration that defines those two devices (AlsaConfig::PipeWireDevices),
// so the tests do not depend on how the machine's own ALSA configuration
// is set up.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace testsupport {

class PipeWireSession {
public:
    explicit PipeWireSession(const TempDir& dir) : m_dir(dir) {}
    ~PipeWireSession();  // Stop
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // Whether Debian's pipewire, wireplumber, pipewire-pulse, pipewire-alsa,
    // libasound2-plugins and dbus are installed; empty when they are, else
    // what is missing.
    static std::string MissingPackages();

    // Starts the bus, the server, the session manager and the pulse server,
    // and creates the null sink. Fails with the reason when a part does not
    // come up.
    ::testing::AssertionResult Start();

    // Plays a sine of frequencyHz at amplitude (full scale 1.0) into the sink
    // for seconds, from a WAV file at 44100 Hz; replaces a tone playing.
    ::testing::AssertionResult PlayTone(double frequencyHz, double amplitude, int seconds);
    void StopTone();

    // Kills the server (SIGKILL), as when it crashes.
    void KillServer();
    // Stops the server (SIGSTOP) and lets it go on (SIGCONT), as a server
    // that stalls.
    void PauseServer();
    void ResumeServer();
    void Stop();

    // What a client of this session needs in its environment.
    std::map<std::string, std::string> Environment() const;
    // Applies Environment() to this process.
    void Install() const;

private:
    std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& argv,
                                        const std::string& logName) const;

    const TempDir& m_dir;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_sessionManager;
    std::unique_ptr<ChildProcess> m_pulse;
    std::unique_ptr<ChildProcess> m_tone;
};

// A test with a session of its own, started by SetUp (skipped where the
// packages are missing), and an ALSA configuration with pipewire-alsa's
// devices for the programs under test.
class PipeWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = PipeWireSession::MissingPackages();
        if (!missing.empty()) {
            GTEST_SKIP() << "Not installed: " << missing;
        }
        ASSERT_TRUE(m_session.Start());
        m_config.PipeWireDevices();
    }

    TempDir m_dir;
    PipeWireSession m_session{m_dir};
    AlsaConfig m_config{m_dir};
};

}  // namespace testsupport
