// Helpers for the host's tests: temporary directories, the project's own
// ALSA configuration, child processes, the FIFO feeder, raw recordings.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace hosttest {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
void CopyFile(const std::string& from, const std::string& to, bool executable);

// Signed 16-bit stereo frames, interleaved.
std::vector<int16_t> SineFrames(double frequencyHz, double amplitude, int frames);
void WriteRaw(const std::string& path, const std::vector<int16_t>& interleaved);

// An ALSA configuration of the tests' own: the stock alsa.conf first (or
// "null" would be undefined), then the test device type and the given
// devices. Each device is a block of configuration text for one pcm.NAME.
class AlsaConfig {
public:
    explicit AlsaConfig(const TempDir& dir) : m_dir(dir) {}
    // A file PCM over "null" reading infile (a raw recording or a FIFO).
    AlsaConfig& FileDevice(const std::string& name, const std::string& description,
                           const std::string& infile);
    // A device of the test device type (tests/host/fixtures/TestPcmDevice.cpp).
    AlsaConfig& TestDevice(const std::string& name, const std::string& description,
                           const std::string& options);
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

// fork and execve argv[0] with its standard streams from and to the given
// files (and keepAsFd3, when not -1, as descriptor 3). The child is killed
// should the test program die first, so a crashed test leaves no X server or
// tunerhost behind. Returns the pid, or -1.
pid_t SpawnTiedToThisProcess(char* const* argv, char* const* envp, const char* stdinPath,
                             const char* stdoutPath, const char* stderrPath, int keepAsFd3);

// A child process with its own environment additions and its output in files.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& extraEnv, const std::string& stdoutPath,
                 const std::string& stderrPath);
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits up to limit; true with the status when it ended. A limit is a
    // guard against hanging, never a measure of speed.
    bool Wait(std::chrono::milliseconds limit, int& exitStatus);
    void Kill(int signal);

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

// tonewise-fifo-feeder writing recording into a new FIFO at real-time pace.
class FifoFeeder {
public:
    FifoFeeder(const TempDir& dir, const std::string& fifoName, const std::string& recording,
               bool loop);
    const std::string& fifo() const { return m_fifo; }

private:
    std::string m_fifo;
    ChildProcess m_process;
};

// Polls condition every 10 ms until it holds or limit passes (a guard
// against hanging, not a timing check).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

}  // namespace hosttest
