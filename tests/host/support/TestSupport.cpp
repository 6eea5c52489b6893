/*
 * Supplies host tests with files, sample data, ALSA configurations and child processes. AlsaConfig
 * gathers device definitions as text, and Install points this process's alsa-lib at the written
 * result. ChildProcess starts programs through SpawnTiedToThisProcess and remembers whether the
 * child was reaped, which decides if its pid may still be used. FifoFeeder builds on it to run a
 * feeder program on a new FIFO.
 */
#include "tests/host/support/TestSupport.hpp"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace hosttest {

// Returns the child's pid, or -1 when a file cannot be opened or fork fails. A failure inside the
// child shows only later, as exit status 127.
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
    // Taken by the parent and also when fork fails with -1; the child has its own copies of the
    // descriptors.
    if (pid != 0) {
        closeAll();
        return pid;
    }
    // Child: only async-signal-safe calls until exec. dup2 clears
    // close-on-exec on the copies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come. The changed
    // parent pid reveals that case.
    if (getppid() != parent) {
        _exit(127);
    }
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(127);
    }
    if (keepAsFd3 >= 0 && dup2(keepAsFd3, 3) < 0) {
        _exit(127);
    }
    // execve does not search PATH, so argv[0] must be a usable path. It returns only on failure.
    execve(argv[0], argv, envp);
    _exit(127);
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tonewise-host-XXXXXX";
    // mkdtemp replaces the six X characters in place, so afterwards pattern holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary directory from " + pattern);
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without a filesystem exception, which must not leave
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("Cannot write " + path);
    }
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CopyFile(const std::string& from, const std::string& to, bool executable)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    if (executable) {
        std::filesystem::permissions(to, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
}

std::vector<int16_t> SineFrames(double frequencyHz, double amplitude, int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // Amplitude is a fraction of full scale and must stay within 1.0 to fit 16 bits. At 441 Hz
        // and amplitude 1.0, frame 25 is a quarter period: the sine is 1 and both channels get
        // 32767.
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequencyHz * i / 44100.0);
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(value));
    }
    return samples;
}

void WriteRaw(const std::string& path, const std::vector<int16_t>& interleaved)
{
    WriteFile(path, std::string(reinterpret_cast<const char*>(interleaved.data()),
                                interleaved.size() * sizeof(int16_t)));
}

AlsaConfig& AlsaConfig::FileDevice(const std::string& name, const std::string& description,
                                   const std::string& infile)
{
    // The null slave delivers no sound of its own; the file plug-in supplies captured data from
    // infile. The hint makes the device appear in ALSA's device listing.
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
    // ALSA_CONFIG_PATH replaces the default configuration, so the system file is included first to
    // keep the standard definitions. The pcm_type entry tells alsa-lib which library implements
    // the test type.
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

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& extraEnv,
                           const std::string& stdoutPath, const std::string& stderrPath)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string key = text.substr(0, text.find('='));
        // Inherited entries that extraEnv overrides are left out, so the override is not a second
        // entry for the same key.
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
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since growing the vector could move its
    // strings.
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
    // An unreaped child is killed and waited for, so it neither outlives the object nor stays a
    // zombie.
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
    // WNOHANG makes waitpid return 0 while the child runs. Once it returns the pid, m_status holds
    // the final status for Wait.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_reaped = true;
    }
    return !m_reaped;
}

bool ChildProcess::Wait(std::chrono::milliseconds limit, int& exitStatus)
{
    // On timeout the child keeps running and exitStatus is left untouched.
    if (!WaitUntil([this] { return !running(); }, limit)) {
        return false;
    }
    // Death by signal follows the shell's convention: SIGKILL, number 9, gives 137.
    exitStatus = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    return true;
}

void ChildProcess::Kill(int signal)
{
    // After reaping, the system may give the pid to an unrelated process, so no signal is sent.
    if (!m_reaped) {
        kill(m_pid, signal);
    }
}

FifoFeeder::FifoFeeder(const TempDir& dir, const std::string& fifoName,
                       const std::string& recording, bool loop)
    : m_fifo(dir.file(fifoName)),
      m_process(
          [&] {
              // Making the FIFO while the arguments are built ensures it exists before the feeder
              // starts. mkfifo also fails if the name is already taken.
              if (mkfifo(dir.file(fifoName).c_str(), 0600) != 0) {
                  throw std::runtime_error("Cannot make FIFO " + dir.file(fifoName));
              }
              std::vector<std::string> argv{TONEWISE_FIFO_FEEDER, dir.file(fifoName), recording};
              if (loop) {
                  argv.push_back("--loop");
              }
              return argv;
          }(),
          {}, "/dev/null", dir.file(fifoName + ".feeder-stderr"))
{}

}  // namespace hosttest
