/*
 * Starts programs with fork and execve and follows them until they are reaped. The ChildProcess
 * constructor builds the argument and environment arrays and hands them to SpawnTiedToThisProcess;
 * after that running() is the polling step that collects the exit status, and Wait repeats it
 * until a limit. m_reaped records that the pid has been given back to the system, and Kill and the
 * destructor check it before they signal.
 */
#include "tests/support/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace testsupport {

pid_t SpawnTiedToThisProcess(char* const* argv, char* const* envp, const char* stdinPath,
                             const char* stdoutPath, const char* stderrPath, int keepAsFd3)
{
    // The files are opened (and truncated) here, before the child exists, so
    // that a caller reading them afterwards never sees a previous run's text.
    const int in = open(stdinPath, O_RDONLY | O_CLOEXEC);
    const int out = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(stderrPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto closeAll = [&] {
        for (int fd : {in, out, err}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    };
    if (in < 0 || out < 0 || err < 0) {
        closeAll();
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // Taken by the parent, and also when fork failed: pid is then -1, which is returned as it is.
    if (pid != 0) {
        closeAll();
        return pid;
    }
    // Child: only async-signal-safe calls until exec. dup2 clears
    // close-on-exec on the copies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no death signal would come; a
    // changed parent pid reveals that.
    if (getppid() != parent) {
        _exit(127);
    }
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(127);
    }
    if (keepAsFd3 >= 0 && dup2(keepAsFd3, 3) < 0) {
        _exit(127);
    }
    // No PATH search: argv[0] must be a path. A failed exec shows up later as exit status 127, not
    // as a failed start.
    execve(argv[0], argv, envp);
    _exit(127);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& extraEnv,
                           const std::string& stdoutPath, const std::string& stderrPath)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string key = text.substr(0, text.find('='));
        // Inherited entries that extraEnv overrides are left out, so each such key appears once,
        // with the new value.
        if (extraEnv.find(key) == extraEnv.end()) {
            env.push_back(text);
        }
    }
    for (const auto& [key, value] : extraEnv) {
        env.push_back(key + "=" + value);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // Pointers are taken only once env is complete, since growing it could move the strings they
    // point into.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    m_pid = SpawnTiedToThisProcess(args.data(), envp.data(), "/dev/null", stdoutPath.c_str(),
                                   stderrPath.c_str(), -1);
    if (m_pid < 0) {
        throw std::runtime_error("Cannot start " + argv[0]);
    }
}

ChildProcess::~ChildProcess()
{
    // SIGKILL can't be caught or ignored, so the blocking wait that follows comes to an end.
    if (!m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
}

bool ChildProcess::running()
{
    if (m_reaped) {
        return false;
    }
    // WNOHANG makes waitpid return 0 while the child still runs, leaving m_reaped false.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_reaped = true;
    }
    return !m_reaped;
}

bool ChildProcess::Wait(std::chrono::milliseconds limit, int& exitStatus)
{
    if (!WaitUntil([this] { return !running(); }, limit)) {
        return false;
    }
    // Shell convention: an exit code is passed on as it is, death by signal 9 gives 137.
    exitStatus = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    return true;
}

void ChildProcess::Kill(int signal)
{
    // A reaped pid may already belong to another process, which must not get the signal.
    if (!m_reaped) {
        kill(m_pid, signal);
    }
}

}  // namespace testsupport
