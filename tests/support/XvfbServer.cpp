#include "tests/support/XvfbServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/support/ChildProcess.hpp"

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
// A guard against a server that never comes up, not a measure of speed.
constexpr auto kStartLimit = std::chrono::seconds(30);

// Reads the display number Xvfb writes to its -displayfd descriptor once it
// takes connections; empty when it ends or the limit passes first.
std::string ReadDisplayNumber(int fd)
{
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return number;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') {
            return number;
        }
        number += c;
    }
}

}  // namespace

::testing::AssertionResult XvfbServer::Start(int depth, int screenScale)
{
    Stop();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return Failed(std::string("Cannot make a pipe for Xvfb: ") + std::strerror(errno));
    }
    // -noreset: the server keeps its state when the last client goes, as
    // programs under test come and go.
    const std::string screen = std::to_string(640 * screenScale) + "x" +
                               std::to_string(480 * screenScale) + "x" + std::to_string(depth);
    const char* argv[] = {kXvfb,          "-displayfd", "3",   "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp", "-noreset", nullptr};
    m_pid = SpawnTiedToThisProcess(const_cast<char* const*>(argv), environ, "/dev/null",
                                   "/dev/null", "/dev/null", fds[1]);
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return Failed(std::string("Cannot start ") + kXvfb);
    }
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        // A server that fails closes the descriptor as it exits: give it a
        // moment to become reapable.
        int status = 0;
        if (WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; },
                      std::chrono::seconds(2))) {
            m_pid = -1;
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return Failed(std::string(kXvfb) + " -screen 0 " + screen + " ended with status " +
                          std::to_string(code) + " before it took connections" +
                          (code == 127 ? " (not installed? scripts/install-deps)" : ""));
        }
        return Failed(std::string(kXvfb) + " reported no display number within " +
                      std::to_string(kStartLimit.count()) + " s");
    }
    m_display = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) {
        m_previousDisplay = previous;
    }
    setenv("DISPLAY", m_display.c_str(), 1);
    return ::testing::AssertionSuccess();
}

void XvfbServer::Stop()
{
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    if (!m_display.empty()) {
        if (m_previousDisplay) {
            setenv("DISPLAY", m_previousDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        m_display.clear();
        m_previousDisplay.reset();
    }
}

::testing::AssertionResult XvfbServer::Failed(const std::string& why)
{
    Stop();
    return ::testing::AssertionFailure() << why;
}

}  // namespace testsupport
