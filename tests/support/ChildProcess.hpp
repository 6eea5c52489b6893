// Child processes for the tests: programs under test, X servers, feeders,
// each tied to the test program so that a crashed test leaves none behind.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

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

}  // namespace testsupport
