// tuner-cli's live modes as a user runs them: the built program against the
// tests' own ALSA configuration (tests/support): file devices over
// "null" reading FIFOs that a feeder fills at real-time pace, and the test
// device type, which refuses formats or fails on request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/FifoFeeder.hpp"
#include "tests/support/TestFiles.hpp"

extern char** environ;

namespace {

using testsupport::AlsaConfig;
using testsupport::ChildProcess;
using testsupport::FifoFeeder;
using testsupport::WaitUntil;

// Limits that only keep a broken build from hanging the suite.
constexpr std::chrono::seconds kHangGuard{20};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

struct Finished {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

class LiveCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ten seconds of A 440 Hz, each channel at a quarter of full scale:
        // tunerhost's unhalved sum makes half of full scale, as in the file
        // tests. Played once: no seam, and a run never outlasts it.
        testsupport::WriteRaw(m_dir.file("a440.raw"),
                              testsupport::SineFrames(440.0, 0.25, 10 * 44100));
    }

    std::string recording() const { return m_dir.file("a440.raw"); }

    // Ten seconds of a steady A 110 Hz with four overtones, as a string
    // sounds (a strum is read by the strings' partials): its path.
    std::string stringRecording() const
    {
        std::vector<int16_t> a110 = testsupport::SineFrames(110.0, 0.1, 10 * 44100);
        for (int partial = 2; partial <= 5; ++partial) {
            const std::vector<int16_t> overtone =
                testsupport::SineFrames(110.0 * partial, 0.1 / partial, 10 * 44100);
            for (size_t i = 0; i < a110.size(); ++i) {
                a110[i] = static_cast<int16_t>(a110[i] + overtone[i]);
            }
        }
        testsupport::WriteRaw(m_dir.file("a110.raw"), a110);
        return m_dir.file("a110.raw");
    }

    // Starts tuner-cli with the configuration, its output into files of its
    // own: the child opens them after ChildProcess has returned, so a reused
    // file could still show an earlier run's output.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                        const AlsaConfig& config,
                                        std::map<std::string, std::string> env = {})
    {
        ++m_runs;
        std::vector<std::string> argv{TUNER_CLI_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        env["ALSA_CONFIG_PATH"] = config.Write();
        return std::make_unique<ChildProcess>(argv, env, outPath(), errPath());
    }

    std::string outPath() const { return m_dir.file("out-" + std::to_string(m_runs) + ".txt"); }
    std::string errPath() const { return m_dir.file("err-" + std::to_string(m_runs) + ".txt"); }
    // What the latest run has written so far.
    std::string out() const { return testsupport::ReadFile(outPath()); }
    std::string err() const { return testsupport::ReadFile(errPath()); }

    Finished finish(ChildProcess& child)
    {
        Finished result;
        EXPECT_TRUE(child.Wait(kHangGuard, result.exitStatus)) << "tuner-cli did not end";
        result.out = out();
        result.err = err();
        return result;
    }

    Finished run(const std::vector<std::string>& arguments, const AlsaConfig& config,
                 const std::map<std::string, std::string>& env = {})
    {
        const std::unique_ptr<ChildProcess> child = start(arguments, config, env);
        return finish(*child);
    }

    std::string shownOnATerminal(const std::vector<std::string>& arguments,
                                 const std::string& played, const std::string& line);

    testsupport::TempDir m_dir;
    int m_runs = 0;
};

TEST_F(LiveCli, ListsTheSuitableDevicesSortedByDescriptionAndOmitsThoseRefusingTheFormat)
{
    AlsaConfig config(m_dir);
    config.FileDevice("zeta", "zeta input", recording())
        .FileDevice("alpha", "Alpha input", recording())
        .TestDevice("rate48k", "48 kHz only", "rate 48000")
        .FileDevice("beta", "beta input", recording())
        .Raw("pcm.alawonly {\n type alaw\n slave { pcm null format S16_LE }\n"
             " hint { show on description \"A-law only\" }\n}");
    const Finished listed = run({"--list-devices"}, config);
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_EQ(listed.out, "Alpha input\talpha\nbeta input\tbeta\nzeta input\tzeta\n");
    EXPECT_EQ(listed.err, "");
}

// libasound2-plugins' JACK plug-in defines "jack"; with no JACK server
// running, opening it has libjack print lines of its own on stderr (and try
// to start a server). A scan, and naming that device, say only our words.
TEST_F(LiveCli, TheJackPlugInsDeviceWithoutAServerLeavesStderrToOurOwnWords)
{
    const char* jackConfig = "/usr/share/alsa/alsa.conf.d/50-jack.conf";
    if (access(jackConfig, R_OK) != 0) {
        GTEST_SKIP() << "Not installed: libasound2-plugins";
    }
    AlsaConfig config(m_dir);
    config.Raw(std::string("<") + jackConfig + ">").FileDevice("alpha", "Alpha input", recording());
    // A server name of this run's own, which no JACK server of another test has.
    const std::map<std::string, std::string> env{
        {"JACK_DEFAULT_SERVER", "tonewise-none-" + std::to_string(getpid())}};
    const Finished listed = run({"--list-devices"}, config, env);
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_EQ(listed.out, "Alpha input\talpha\n");
    EXPECT_EQ(listed.err, "");
    const Finished named = run({"--device", "jack"}, config, env);
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_EQ(named.err, "Cannot open capture device 'jack': its sound server is not running\n");
}

TEST_F(LiveCli, ListsNothingAndSaysWhyWhenNoDeviceQualifies)
{
    struct Case {
        const char* name;
        std::string devices;
        const char* message;
        int exitStatus;  // devices that cannot even be opened have failed
    };
    const Case cases[] = {
        {"none", "", "No capture devices found\n", 0},
        {"refusing",
         "pcm.rate48k { type tonewisetest rate 48000 hint { show on description \"48k\" } }",
         "No capture devices found that record 16-bit stereo at 44100 Hz "
         "(devices refusing it: 1)\n",
         0},
        {"unopened",
         "pcm.nocard { type hw card 9 hint { show on description \"No card\" } }\n"
         "pcm.rate48k { type tonewisetest rate 48000 hint { show on description \"48k\" } }",
         "No capture devices found that record 16-bit stereo at 44100 Hz "
         "(devices refusing it: 1, devices that could not be opened: 1)\n",
         1},
    };
    for (const Case& c : cases) {
        AlsaConfig config(m_dir);
        config.Raw(c.devices);
        const Finished listed = run({"--list-devices"}, config);
        EXPECT_EQ(listed.exitStatus, c.exitStatus) << c.name << ": " << listed.err;
        EXPECT_EQ(listed.out, "") << c.name;
        EXPECT_EQ(listed.err, c.message) << c.name;
    }
}

// Not a terminal: the lines files give, a new one only when the display changes.
TEST_F(LiveCli, PrintsReadingsOfADeviceNamedByItsPcmNameOrItsDescription)
{
    int run = 0;
    for (const std::string name : {"alpha", "Alpha input"}) {
        SCOPED_TRACE(name);
        FifoFeeder feeder(m_dir, "fifo-" + std::to_string(run++), recording(), false);
        AlsaConfig config(m_dir);
        config.FileDevice("alpha", "Alpha input", feeder.fifo());
        const std::unique_ptr<ChildProcess> child = start({"--device", name}, config);
        ASSERT_TRUE(
            WaitUntil([&] { return out().find('\n') != std::string::npos || !child->running(); },
                      kHangGuard));
        child->Kill(SIGINT);
        const Finished result = finish(*child);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> lines = linesOf(result.out);
        ASSERT_FALSE(lines.empty());
        // The recording starts at phase 0: the tuner's reference reading.
        EXPECT_EQ(lines[0], "0.100\tF=439.9Hz\tA  (4) -0%");
        for (const std::string& line : lines) {
            EXPECT_NE(line.find("\tF=439.9Hz\tA  (4) -0%"), std::string::npos) << line;
        }
    }
}

// --strum live: every JSON line carries every string of the tuning; the
// recording is the guitar's A string, in tune, and no other string.
TEST_F(LiveCli, ReadsEveryStringOfTheTuningLive)
{
    FifoFeeder feeder(m_dir, "fifo", stringRecording(), false);
    AlsaConfig config(m_dir);
    config.FileDevice("alpha", "Alpha input", feeder.fifo());
    const std::unique_ptr<ChildProcess> child =
        start({"--strum", "--json", "--tuning", "guitar-standard", "--device", "alpha"}, config);
    const std::string readsA = ",\"strings\":[null,{\"target\":\"A2\",\"frequencyHz\":110.0";
    ASSERT_TRUE(
        WaitUntil([&] { return countOf(out(), readsA) >= 3 || !child->running(); }, kHangGuard))
        << out() << err();
    child->Kill(SIGINT);
    const Finished result = finish(*child);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string othersNull = "},null,null,null,null]}";
    for (const std::string& line : linesOf(result.out)) {
        const size_t strings = line.find(",\"strings\":[");
        ASSERT_NE(strings, std::string::npos) << line;
        const std::string entries = line.substr(strings);
        const bool onlyA =
            entries.rfind(readsA, 0) == 0 && entries.size() > othersNull.size() &&
            entries.compare(entries.size() - othersNull.size(), othersNull.size(), othersNull) == 0;
        EXPECT_TRUE(entries == ",\"strings\":[null,null,null,null,null,null]}" || onlyA) << line;
    }
}

TEST_F(LiveCli, InterruptOrTerminateAfterASecondEndsTheRunCleanly)
{
    int run = 0;
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        FifoFeeder feeder(m_dir, "fifo-" + std::to_string(run++), recording(), false);
        AlsaConfig config(m_dir);
        config.FileDevice("alpha", "Alpha input", feeder.fifo());
        const std::unique_ptr<ChildProcess> child = start({"--device", "alpha", "--json"}, config);
        // JSON has a line per readout: wait for the one a second of audio in.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return out().find("{\"time\":1.000,") != std::string::npos || !child->running();
            },
            kHangGuard));
        ASSERT_TRUE(child->running()) << err();
        child->Kill(signalNumber);
        const Finished result = finish(*child);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> lines = linesOf(result.out);
        ASSERT_GE(lines.size(), 10u);
        EXPECT_EQ(result.out.back(), '\n') << "the last line is complete";
        for (const std::string& line : lines) {
            EXPECT_NE(line.find("\"note\":\"A\",\"octave\":4"), std::string::npos) << line;
        }
    }
}

TEST_F(LiveCli, ADeviceFailingWhileRecordingEndsTheRunWithOneLineNamingIt)
{
    AlsaConfig config(m_dir);
    config.TestDevice("failing", "Failing input", "fail_after 20");
    for (const std::string name : {"failing", "Failing input"}) {
        const Finished result = run({"--device", name}, config);
        EXPECT_EQ(result.exitStatus, 1) << name;
        const std::string label = name == "failing" ? "'failing'" : "'Failing input' (failing)";
        EXPECT_EQ(result.err, "Capture device " + label + " failed: the device was disconnected\n");
    }
}

// A program held up longer than the device's buffer lasts loses audio: the
// device overruns, the capture recovers, and the run says so at its end.
TEST_F(LiveCli, OverrunsOfTheDeviceAreCountedAndReportedAtTheEnd)
{
    AlsaConfig config(m_dir);
    config.TestDevice("paced", "Paced input", "sine_hz 440");
    const std::unique_ptr<ChildProcess> child = start({"--json", "--device", "paced"}, config);
    ASSERT_TRUE(WaitUntil(
        [&] { return out().find('\n') != std::string::npos || !child->running(); }, kHangGuard));
    ASSERT_TRUE(child->running()) << err();
    // Two periods of 1024 frames are about 46 ms of audio.
    child->Kill(SIGSTOP);
    usleep(300000);
    child->Kill(SIGCONT);
    usleep(300000);
    child->Kill(SIGINT);
    const Finished result = finish(*child);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.rfind("Capture device 'paced' overran ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(": audio was lost\n"), std::string::npos) << result.err;
}

TEST_F(LiveCli, ADeviceThatCannotRecordEndsTheRunWithOneLineNamingIt)
{
    AlsaConfig config(m_dir);
    config.TestDevice("rate48k", "48 kHz only", "rate 48000");
    struct Case {
        const char* device;
        const char* mentions;
    };
    const Case cases[] = {
        {"nosuch", "'nosuch'"},                    // no such PCM, no such description
        {"rate48k", "16-bit stereo at 44100 Hz"},  // refuses the format
        {"48 kHz only", "'48 kHz only'"},          // the description of an unlisted device
    };
    for (const Case& c : cases) {
        const Finished result = run({"--device", c.device}, config);
        EXPECT_EQ(result.exitStatus, 1) << c.device;
        EXPECT_EQ(result.out, "") << c.device;
        const std::vector<std::string> lines = linesOf(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_NE(lines[0].find(std::string("'") + c.device + "'"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(lines[0][0]))) << lines[0];
        EXPECT_NE(lines[0].back(), '.') << lines[0];
    }
}

// tuner-cli with its stdout on a pseudo-terminal of 120 columns.
class TerminalRun {
public:
    TerminalRun(const std::vector<std::string>& arguments, const std::string& alsaConfig,
                const std::string& errPath)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 120;
        int slave = -1;
        if (openpty(&m_master, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return;
        }
        std::vector<std::string> env{"ALSA_CONFIG_PATH=" + alsaConfig};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "ALSA_CONFIG_PATH=", 17) != 0) {
                env.push_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv{TUNER_CLI_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, slave, 1);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addclose(&actions, m_master);
        posix_spawn_file_actions_addclose(&actions, slave);
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            m_pid = -1;
            ADD_FAILURE() << "Cannot start " << argv[0];
        }
        posix_spawn_file_actions_destroy(&actions);
        close(slave);
    }

    ~TerminalRun()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0) {
            close(m_master);
        }
    }

    // Reads what the terminal shows until condition holds or the output ends.
    template <typename Condition>
    bool ReadUntil(Condition condition)
    {
        return WaitUntil([&] { return !ReadSome() || condition(m_output); }, kHangGuard) &&
               condition(m_output);
    }

    // After the signal: reads to the end of the output, then reaps.
    bool Finish(int& exitStatus)
    {
        if (!WaitUntil([&] { return !ReadSome(); }, kHangGuard)) {
            return false;
        }
        int status = 0;
        if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kHangGuard)) {
            return false;
        }
        m_reaped = true;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    pid_t pid() const { return m_pid; }
    const std::string& output() const { return m_output; }

private:
    // Takes what is there without waiting; false once the terminal is closed.
    bool ReadSome()
    {
        pollfd ready{m_master, POLLIN, 0};
        while (poll(&ready, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t got = read(m_master, buffer, sizeof buffer);
            if (got <= 0) {
                return false;  // EIO: every writer has gone
            }
            m_output.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    int m_master = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::string m_output;
};

// Runs tuner-cli on a terminal with arguments, reading from a device that
// plays the recording, until it has drawn line three times; then Ctrl-C,
// which ends it cleanly. What the terminal showed.
std::string LiveCli::shownOnATerminal(const std::vector<std::string>& arguments,
                                      const std::string& played, const std::string& line)
{
    FifoFeeder feeder(m_dir, "fifo", played, false);
    AlsaConfig config(m_dir);
    config.FileDevice("alpha", "Alpha input", feeder.fifo());
    ++m_runs;
    std::vector<std::string> withDevice = arguments;
    withDevice.insert(withDevice.end(), {"--device", "alpha"});
    TerminalRun terminal(withDevice, config.Write(), errPath());
    EXPECT_GT(terminal.pid(), 0);
    EXPECT_TRUE(terminal.ReadUntil([&](const std::string& shown) {
        return countOf(shown, line) >= 3;
    })) << terminal.output()
        << err();
    kill(terminal.pid(), SIGINT);
    int exitStatus = -1;
    EXPECT_TRUE(terminal.Finish(exitStatus)) << "tuner-cli did not end";
    EXPECT_EQ(exitStatus, 0) << err();
    EXPECT_EQ(err(), "");
    return terminal.output();
}

TEST_F(LiveCli, OnATerminalRedrawsOneLineWithNeedleAndMeterAndEndsIt)
{
    const std::string shown = shownOnATerminal(
        {}, recording(),
        "\rF=439.9Hz   A  (4) -0%    [----------*----------]  level [#########.]\x1b[K");
    // One line, redrawn in place, ended once (the terminal turns "\n" into "\r\n").
    EXPECT_EQ(countOf(shown, "\n"), 1u) << shown;
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    EXPECT_EQ(shown.find("\t"), std::string::npos) << "no plain lines on a terminal";
}

// Reading strums on a terminal, the one line shows every string and the meter.
TEST_F(LiveCli, OnATerminalRedrawsEveryStringOfAStrum)
{
    const std::string shown =
        shownOnATerminal({"--strum", "--tuning", "guitar-standard"}, stringRecording(),
                         "\rE2    --  A2  +0.0  D3    --  G3    --  B3    --  E4    --  level [");
    EXPECT_EQ(countOf(shown, "\n"), 1u) << shown;
    EXPECT_EQ(shown.find("\t"), std::string::npos) << "no plain lines on a terminal";
    EXPECT_EQ(shown.find("[----------"), std::string::npos) << "no single note's needle";
}

}  // namespace
