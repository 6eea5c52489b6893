// Capture through a real PipeWire server (pipewire-alsa), as most Linux
// desktops serve ALSA programs: a private session from Debian's packages with
// a 440 Hz tone playing into a null sink, whose monitor is the default input.
//
// The audio is judged sample by sample: a sine satisfies
// x[n+1] + x[n-1] = 2 cos(w) x[n], and its envelope stays at its amplitude,
// so a gap, a repeated or a dropped stretch shows as a jump in either.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/Capture.hpp"
#include "audio/CaptureFormat.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/PipeWireSession.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using testsupport::ChildProcess;

constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 0.25;  // of full scale
constexpr int kRecordSeconds = 60;

// Processor time of the named thread of process pid, in clock ticks; -1 when
// there is no such thread.
long ThreadTicks(pid_t pid, const std::string& threadName)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    long ticks = -1;
    while (dirent* entry = readdir(dir)) {
        const std::string task = tasks + "/" + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(task + "/comm"), comm);
        if (comm != threadName) {
            continue;
        }
        std::string stat;
        std::getline(std::ifstream(task + "/stat"), stat);
        // Fields after the command's closing parenthesis: state is field 3,
        // utime 14 and stime 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            utime = number == 14 ? std::stol(field) : utime;
            stime = number == 15 ? std::stol(field) : stime;
        }
        ticks = utime + stime;
    }
    closedir(dir);
    return ticks;
}

struct ToneCheck {
    int discontinuities = 0;    // stretches where the sine breaks
    long firstAt = -1;          // frame of the first, or -1
    double largestError = 0;    // of the sine relation, in full-scale units of the amplitude
    double lowestEnvelope = 0;  // relative to the amplitude
    double highestEnvelope = 0;
};

// Judges the left channel of interleaved frames from skipFrames on.
ToneCheck CheckTone(const std::vector<int16_t>& frames, long skipFrames)
{
    const double w = 2.0 * M_PI * kToneHz / audio::kSampleRateHz;
    const double twoCos = 2.0 * std::cos(w);
    const double amplitude = kToneAmplitude * 32767.0;
    const long count = static_cast<long>(frames.size() / 2);
    ToneCheck check;
    check.lowestEnvelope = 1e9;
    bool inBreak = false;
    for (long n = skipFrames + 1; n + 1 < count; ++n) {
        const double before = frames[2 * (n - 1)], now = frames[2 * n], after = frames[2 * (n + 1)];
        const double error = std::fabs(after + before - twoCos * now) / amplitude;
        const double slope = (after - before) / (2.0 * std::sin(w));
        const double envelope = std::sqrt(now * now + slope * slope) / amplitude;
        check.largestError = std::max(check.largestError, error);
        check.lowestEnvelope = std::min(check.lowestEnvelope, envelope);
        check.highestEnvelope = std::max(check.highestEnvelope, envelope);
        const bool broken = error > 0.05 || envelope < 0.8 || envelope > 1.2;
        if (broken && !inBreak) {
            check.firstAt = check.firstAt < 0 ? n : check.firstAt;
            ++check.discontinuities;  // one per stretch, however long
        }
        inBreak = broken;
    }
    return check;
}

std::vector<int16_t> ReadFrames(const std::string& path, std::streamoff headerBytes = 0)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(headerBytes);
    std::vector<int16_t> frames;
    int16_t sample = 0;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        frames.push_back(sample);
    }
    return frames;
}

using PipeWireCapture = testsupport::PipeWireTest;

// pipewire-alsa's "pipewire" and "default", and the PulseAudio plug-in's
// "pulse", which reaches the same server through pipewire-pulse: one input,
// offered once, so that a program with no other device starts by itself.
TEST_F(PipeWireCapture, TheServersNamesForItsDefaultInputAreOfferedOnceThePulseOneToo)
{
    m_config.PulseAudioDevices().Install();  // pipewire-pulse serves them
    m_session.Install();
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    // "pipewire", "pulse", and "default", defined last by the PulseAudio plug-in.
    EXPECT_EQ(list.deviceCount, 3);
    ASSERT_EQ(list.suitable.size(), 1u);
    EXPECT_EQ(list.suitable[0].id, "pipewire");
    EXPECT_EQ(list.suitable[0].description, "Default input (PipeWire)");
}

// Counts blocks and the loudest sample since the last Reset; lock-free, as a
// capture thread's sink must be.
class PeakSink final : public audio::CaptureSink {
public:
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override
    {
        int peak = m_peak.load(std::memory_order_relaxed);
        for (int i = 0; i < frameCount * audio::kChannels; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(stereoFrames[i])));
        }
        m_peak.store(peak, std::memory_order_relaxed);
        m_blocks.fetch_add(1, std::memory_order_release);
    }
    void OnCaptureFailed(int error) override { m_error.store(error, std::memory_order_release); }

    void Reset()
    {
        m_blocks.store(0, std::memory_order_relaxed);
        m_peak.store(0, std::memory_order_relaxed);
    }
    int blocks() const { return m_blocks.load(std::memory_order_acquire); }
    int peak() const { return m_peak.load(std::memory_order_relaxed); }
    int error() const { return m_error.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_peak{0};
    std::atomic<int> m_error{0};
};

// A capture started right after another one ended hears the source: each
// of fifty starts in a row records a second of the tone, and the tone is in
// it. (With one-block periods, PipeWire 0.3.65 gave about every other such
// start nothing but digital zeros, for good.)
TEST_F(PipeWireCapture, EachOfFiftyBackToBackStartsHearsTheTone)
{
    constexpr int kStarts = 50;
    constexpr int kSecondOfBlocks = audio::kSampleRateHz / audio::kBlockFrames + 1;
    const int tonePeak = static_cast<int>(kToneAmplitude * 32767.0);
    m_config.Install();
    m_session.Install();
    ASSERT_TRUE(m_session.PlayTone(kToneHz, kToneAmplitude, kStarts * 3 + 30));
    PeakSink sink;
    audio::Capture capture(sink);
    std::string heard;  // per start: 1 the tone, 0 silence
    for (int start = 0; start < kStarts; ++start) {
        sink.Reset();
        ASSERT_EQ(capture.Start("default"), audio::CaptureStartResult::Started);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return sink.blocks() >= kSecondOfBlocks; },
                                           std::chrono::seconds(10)))
            << "start " << start << ": " << sink.blocks() << " blocks, error " << sink.error();
        capture.Stop();
        heard += sink.peak() >= tonePeak / 2 ? '1' : '0';
    }
    std::printf("tone heard per start: %s\n", heard.c_str());
    EXPECT_EQ(heard, std::string(kStarts, '1'));
}

// The named thread's share of one core over ten seconds, from three seconds
// on (once it runs).
double ThreadPercentOverTenSeconds(pid_t pid, const std::string& threadName)
{
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long before = ThreadTicks(pid, threadName);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long after = ThreadTicks(pid, threadName);
    return before < 0 || after < 0 ? -1.0 : 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / 10.0;
}

void PrintCheck(const char* what, const ToneCheck& check)
{
    std::printf("%s: %d breaks (first at frame %ld), sine error up to %.4f, envelope %.3f..%.3f\n",
                what, check.discontinuities, check.firstAt, check.largestError,
                check.lowestEnvelope, check.highestEnvelope);
}

// Judges a take against arecord's recording of the same input: breaks of
// the tone in the take that the reference does not have are the capture's.
void ExpectNoBreakTheServerDidNotMake(const std::string& name, const std::string& takePath,
                                      const std::string& referencePath)
{
    const std::vector<int16_t> frames = ReadFrames(takePath);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kRecordSeconds) * audio::kSampleRateHz * 2);
    const std::vector<int16_t> referenceFrames = ReadFrames(referencePath, 44);
    ASSERT_GE(referenceFrames.size(), frames.size()) << "arecord recorded too little";
    // The first second holds the streams' start.
    const ToneCheck check = CheckTone(frames, audio::kSampleRateHz);
    const ToneCheck served = CheckTone(referenceFrames, audio::kSampleRateHz);
    PrintCheck(("[" + name + "] tuner").c_str(), check);
    PrintCheck(("[" + name + "] arecord").c_str(), served);
    // A cycle the server misses breaks every client's audio, but the edges of
    // such a break (silence, then a jump) are not always cut into the same
    // number of stretches in two recordings; two more than the reference is
    // that slack. A capture that loses audio itself breaks far more often
    // (a spinning real-time capture thread made about 2000 breaks a minute).
    EXPECT_LE(check.discontinuities, served.discontinuities + 2)
        << "first at frame " << check.firstAt;
}

// One minute of the tone, through pipewire-alsa with real-time priority
// where this process may have it (as root) and without (the capability
// dropped), and through the PulseAudio plug-in: every block
// arrives, the capture thread waits instead of spinning, and the audio holds
// no break that the server did not deliver. arecord records the same input
// meanwhile as the reference: a server that misses a cycle (a loaded virtual
// machine can make it) breaks every client's audio alike.
TEST_F(PipeWireCapture, AMinuteOfToneArrivesWithoutAGapAndTheCaptureThreadWaits)
{
    struct Row {
        const char* name;
        const char* device;
        std::vector<std::string> prefix;
    };
    const std::vector<std::string> withoutRealTime = {"/usr/bin/setpriv", "--inh-caps=-sys_nice",
                                                      "--bounding-set=-sys_nice", "--"};
    const Row rows[] = {
        {"pipewire-alsa", "pipewire", {}},
        {"pipewire-alsa without CAP_SYS_NICE", "pipewire", withoutRealTime},
        {"PulseAudio plug-in", "pulse", {}},
    };
    std::map<std::string, std::string> env = m_session.Environment();
    env["ALSA_CONFIG_PATH"] = m_config.PulseAudioDevices().Write();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string referencePath = m_dir.file(std::string(row.name) + ".wav");
        ASSERT_TRUE(m_session.PlayTone(kToneHz, kToneAmplitude, kRecordSeconds + 15));
        ChildProcess reference({"/usr/bin/arecord", "-q", "-D", row.device, "-f", "S16_LE", "-c",
                                "2", "-r", "44100", "-d", std::to_string(kRecordSeconds + 2),
                                referencePath},
                               env, m_dir.file("arecord.out"), m_dir.file("arecord.err"));
        std::vector<std::string> argv = row.prefix;
        argv.insert(argv.end(), {TONEWISE_CAPTURE_RECORDER, row.device,
                                 std::to_string(kRecordSeconds), m_dir.file("take.raw")});
        ChildProcess recorder(argv, env, m_dir.file("recorder.out"), m_dir.file("recorder.err"));

        const double percent =
            ThreadPercentOverTenSeconds(recorder.pid(), audio::Capture::kThreadName);
        std::printf("[%s] capture thread: %.2f %% of a core over 10 s\n", row.name, percent);
        EXPECT_GE(percent, 0.0) << "no capture thread";
        EXPECT_LT(percent, 10.0) << "the capture thread spins";

        int status = -1;
        ASSERT_TRUE(recorder.Wait(std::chrono::seconds(kRecordSeconds + 30), status));
        ASSERT_EQ(status, 0) << testsupport::ReadFile(m_dir.file("recorder.err"));
        ASSERT_TRUE(reference.Wait(std::chrono::seconds(30), status));
        ASSERT_EQ(status, 0) << testsupport::ReadFile(m_dir.file("arecord.err"));
        const std::string report = testsupport::ReadFile(m_dir.file("recorder.out"));
        EXPECT_EQ(report.find("realtime 1") != std::string::npos,
                  geteuid() == 0 && row.prefix.empty())
            << report;
        EXPECT_NE(report.find("overruns 0"), std::string::npos) << report;

        ExpectNoBreakTheServerDidNotMake(row.name, m_dir.file("take.raw"), referencePath);
        m_session.StopTone();
    }
}

}  // namespace
