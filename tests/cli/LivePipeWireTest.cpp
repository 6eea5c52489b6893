// tuner-cli live on a real PipeWire server (pipewire-alsa), as on most Linux
// desktops: a private session from Debian's packages with a 440 Hz tone
// playing into a null sink whose monitor is the default input.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/PipeWireSession.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using testsupport::ChildProcess;
using testsupport::WaitUntil;

// Only keeps a broken build from hanging the suite.
constexpr std::chrono::seconds kHangGuard{30};

class LivePipeWire : public testsupport::PipeWireTest {
protected:
    void SetUp() override
    {
        PipeWireTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(m_session.PlayTone(440.0, 0.25, 60));
        }
    }

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{TUNER_CLI_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::map<std::string, std::string> env = m_session.Environment();
        env["ALSA_CONFIG_PATH"] = m_config.Write();
        return std::make_unique<ChildProcess>(argv, env, m_dir.file("out.txt"),
                                              m_dir.file("err.txt"));
    }
    // Whether stdout holds a reading of A, from byte from on.
    bool ReadsAFrom(std::string::size_type from = 0) const
    {
        return Out().find("\"note\":\"A\"", from) != std::string::npos;
    }
    std::string Out() const { return testsupport::ReadFile(m_dir.file("out.txt")); }
    std::string Err() const { return testsupport::ReadFile(m_dir.file("err.txt")); }
};

// The value of "key": in a JSON line, as text.
std::string Field(const std::string& line, const std::string& key)
{
    const std::string::size_type at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        return std::string();
    }
    const std::string::size_type start = at + key.size() + 3;
    return line.substr(start, line.find_first_of(",}", start) - start);
}

TEST_F(LivePipeWire, ReadsTheToneAsAWithinAHundredthThroughout)
{
    auto child = Start({"--json", "--device", "Default input (PipeWire)"});
    ASSERT_TRUE(
        WaitUntil([&] { return Out().find("\"time\":8.000") != std::string::npos; }, kHangGuard))
        << Err();
    child->Kill(SIGINT);
    int status = -1;
    ASSERT_TRUE(child->Wait(kHangGuard, status));
    EXPECT_EQ(status, 0) << Err();
    EXPECT_EQ(Err(), "");

    // A cycle the server itself misses (a loaded virtual machine makes it
    // now and then: tests/audio's reference recording sees it too) breaks
    // the audio of every client, and the block it falls in reads wrong with
    // any tuner. Two such lines are that slack; each is printed.
    std::istringstream lines(Out());
    int readings = 0, off = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool isReading = !Field(line, "note").empty();
        if (!isReading && readings == 0) {
            continue;  // a status before the tone has filled a block
        }
        readings += isReading ? 1 : 0;
        const bool inTune = isReading && Field(line, "note") == "\"A\"" &&
                            Field(line, "octave") == "4" &&
                            std::fabs(std::stod(Field(line, "deviation"))) <= 1.0;
        if (!inTune) {
            ++off;
            std::printf("off: %s\n", line.c_str());
        }
    }
    std::printf("%d readings, %d lines off A (4) +-1 cent\n", readings, off);
    EXPECT_GE(readings, 70);
    EXPECT_LE(off, 2) << Out();
}

TEST_F(LivePipeWire, AServerThatDiesEndsTheRunWithOneLineSayingSo)
{
    auto child = Start({"--json", "--device", "pipewire"});
    ASSERT_TRUE(WaitUntil([&] { return ReadsAFrom(); }, kHangGuard)) << Err();
    m_session.KillServer();
    int status = -1;
    ASSERT_TRUE(child->Wait(kHangGuard, status)) << "tuner-cli hangs once the server is gone";
    EXPECT_EQ(status, 1);
    const std::string err = Err();
    EXPECT_EQ(err, "Capture device 'pipewire' failed: the sound server went away\n");
}

// A server that stalls for three seconds and goes on: the run says that the
// device delivered nothing for that long, and blames no analysis for it.
TEST_F(LivePipeWire, AServerThatStallsIsNamedAsTheCauseOfTheLostAudio)
{
    auto child = Start({"--json", "--device", "pipewire"});
    ASSERT_TRUE(WaitUntil([&] { return ReadsAFrom(); }, kHangGuard)) << Err();
    m_session.PauseServer();
    usleep(3000000);  // the length of the stall under test
    m_session.ResumeServer();
    // Readings again after the stall: the capture goes on.
    const size_t before = Out().size();
    ASSERT_TRUE(WaitUntil([&] { return ReadsAFrom(before); }, kHangGuard)) << Err();
    child->Kill(SIGINT);
    int status = -1;
    ASSERT_TRUE(child->Wait(kHangGuard, status));
    EXPECT_EQ(status, 0) << Err();
    const std::string err = Err();
    const std::string stalled = "Capture device 'pipewire' delivered no audio for ";
    ASSERT_EQ(err.rfind(stalled, 0), 0u) << err;
    const double seconds = std::stod(err.substr(stalled.size()));
    EXPECT_GE(seconds, 2.5) << err;
    EXPECT_LE(seconds, 4.0) << err;
    EXPECT_EQ(err.find("the analysis fell behind"), std::string::npos) << err;
}

}  // namespace
