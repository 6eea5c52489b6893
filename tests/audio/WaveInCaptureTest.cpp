// The wave-in capture under Wine, whose ALSA driver reaches the project's
// test devices (tests/support/CMakeLists.txt): "In: default", a 440 Hz
// sine, and "In: tonewise_second", a 110 Hz one, both at half of full scale
// and at real-time pace. Real WinMM code and a real capture thread. The
// suite WaveInCaptureOfAFailingDevice runs with "In: default" stopping after
// about 2 s instead (failing-device.conf), WaveInDeviceListOfALongName with
// a device whose name wave-in cuts (long-name.conf).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/Capture.hpp"
#include "audio/internal/WaveInProductName.hpp"
#include "tests/support/WaitUntil.hpp"
#include "tests/support/WineAudioDevices.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::WaitUntil;

// Counts what arrives and measures the tone from its zero crossings.
class RecordingSink : public audio::CaptureSink {
public:
    // Each block's totals are gathered in locals and then added to the atomics that the test
    // thread reads. The block count goes up first, so a test waiting on it can wake before that
    // block's frames and crossings are in; the tests that compare closely read after Stop.
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override
    {
        blocks.fetch_add(1);
        if (frameCount != audio::kBlockFrames)
            shortBlocks.fetch_add(1);
        int crossings = 0;
        int peak = 0;
        for (int i = 0; i < frameCount; ++i) {
            const int16_t left = stereoFrames[2 * i];
            // Zero counts as positive, so -5, 0, 5 is one crossing and not two. The last sample is
            // kept between calls, so a sign change that falls on the border of two blocks is
            // counted too.
            crossings += (left < 0) != (previous < 0);
            previous = left;
            // Taken as int because the magnitude of -32768 is 32768, which int16_t cannot hold.
            peak = std::max(peak, std::abs(int(left)));
            if (left != stereoFrames[2 * i + 1])
                unequalChannels.fetch_add(1);
        }
        frames.fetch_add(frameCount);
        zeroCrossings.fetch_add(crossings);
        // Load and store are two separate steps, which is enough while a single capture thread
        // writes here.
        if (peak > loudestSample.load())
            loudestSample.store(peak);
        threadId.store(GetCurrentThreadId());
    }
    void OnCaptureFailed(int error) override
    {
        // The failure count is raised last: a test that sees it grow can then rely on the error
        // and the block count stored before it.
        lastError.store(error);
        blocksAtFailure.store(blocks.load());
        failures.fetch_add(1);
    }

    // A sine crosses zero twice per period: one second of 440 Hz is 44100 frames with 880
    // crossings, and 880 / 2 / 1.0 gives 440. Without frames this is 0/0, a NaN, which EXPECT_NEAR
    // rejects.
    double toneHz() const { return zeroCrossings.load() / 2.0 / (frames.load() / 44100.0); }

    std::atomic<int> blocks{0};
    std::atomic<int> shortBlocks{0};
    std::atomic<long> frames{0};
    std::atomic<long> zeroCrossings{0};
    std::atomic<int> loudestSample{0};
    std::atomic<int> unequalChannels{0};
    std::atomic<int> failures{0};
    std::atomic<int> lastError{0};
    std::atomic<int> blocksAtFailure{0};
    std::atomic<DWORD> threadId{0};
    int16_t previous = 0;  // capture thread only
};

// GoogleTest builds a new fixture for each test, so the sink's counters start at zero every time.
class WaveInCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testsupport::ListSecondTestDevice()); }
    // A fatal failure in SetUp keeps the test's body from running, so a missing module shows as
    // this message and not as a row of failed starts.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
            << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    }

    // Declared before the capture, which is built on it. Members are destroyed in reverse order,
    // so the sink outlives the capture and its thread.
    RecordingSink sink;
    audio::Capture capture{sink};
};

TEST_F(WaveInCaptureTest, ListsTheDevicesThatTakeTheFormatByProductNameSorted)
{
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    EXPECT_EQ(list.deviceCount, 2);
    // Fatal, since the lines below index both entries.
    ASSERT_EQ(list.suitable.size(), 2u);
    EXPECT_EQ(list.suitable[0].description, testsupport::kGuitarDeviceName);
    EXPECT_EQ(list.suitable[1].description, testsupport::kSecondDeviceName);
    for (const audio::CaptureDevice& device : list.suitable) {
        EXPECT_TRUE(audio::IsCaptureDeviceId(device.id)) << device.id;
        EXPECT_TRUE(audio::AcceptsCaptureFormat(device.id)) << device.id;
    }
    // With two devices the ids are "0" and "1", so "2" is the first number past the end; "one" is
    // no number at all.
    EXPECT_FALSE(audio::IsCaptureDeviceId("2"));
    EXPECT_FALSE(audio::IsCaptureDeviceId("one"));
    EXPECT_FALSE(audio::AcceptsCaptureFormat(""));
}

TEST_F(WaveInCaptureTest, RecordsFullBlocksOfTheToneAtRealTimePaceOnAThreadOfItsOwn)
{
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    ASSERT_EQ(list.suitable.size(), 2u);
    // The clock starts before the device opens, so the opening time lowers the measured rate a
    // little. 64 blocks are 65536 frames, 1.49 s at full pace; the 20 % allowed below accepts
    // about 1.24 to 1.86 s for them.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(capture.Start(list.suitable[0].id), audio::CaptureStartResult::Started);
    EXPECT_TRUE(capture.HasThread());
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks.load() >= 64; }));  // about 1.5 s
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    capture.Stop();
    EXPECT_FALSE(capture.HasThread());

    // Two buffers of 1024 frames circulate: about 43 blocks a second, each
    // full while recording.
    EXPECT_NEAR(sink.frames.load() / seconds, 44100.0, 44100.0 * 0.2);
    EXPECT_LE(sink.shortBlocks.load(), 1) << "only the last block may come back unfilled";
    EXPECT_NEAR(sink.toneHz(), 440.0, 2.0);
    // Half of the full scale of 32767 is 16383.
    EXPECT_NEAR(sink.loudestSample.load(), 16383, 300);
    EXPECT_EQ(sink.unequalChannels.load(), 0);
    EXPECT_NE(sink.threadId.load(), GetCurrentThreadId());
    EXPECT_EQ(sink.failures.load(), 0);
}

TEST_F(WaveInCaptureTest, StopEndsTheThreadPromptlyReleasesTheDeviceAndNothingArrivesAfterIt)
{
    EXPECT_TRUE(capture.IsDeviceReleased()) << "before the first start";
    ASSERT_EQ(capture.Start("0"), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks.load() >= 10; }));
    const auto stopping = std::chrono::steady_clock::now();
    capture.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
    EXPECT_TRUE(capture.IsDeviceReleased()) << "every buffer unprepared, the device closed";
    // Read after Stop has returned, so any later block would make the comparison below fail.
    const int blocks = sink.blocks.load();
    // While another capture records a while, the stopped one delivers nothing.
    RecordingSink otherSink;
    // A second capture with its own sink leaves the first one's counters alone. Its ten blocks
    // take about 0.23 s, the time in which a late block of the stopped capture would show.
    audio::Capture other{otherSink};
    ASSERT_EQ(other.Start("1"), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return otherSink.blocks.load() >= 10; }));
    other.Stop();
    EXPECT_EQ(sink.blocks.load(), blocks);
    capture.Stop();  // a second stop does nothing
    EXPECT_FALSE(capture.HasThread());
    EXPECT_TRUE(capture.IsDeviceReleased());
}

// Holds the capture thread in the sink at its fifth block until released.
class HoldingSink : public RecordingSink {
public:
    // A manual-reset event, unset at first: once set it stays set, so the wait in the sink returns
    // even if the release comes before it.
    HoldingSink() : release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~HoldingSink() { CloseHandle(release); }
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override
    {
        RecordingSink::OnCaptureBlock(frameCount, stereoFrames);
        // The base class has already counted this block, so the test holds at the fifth one and,
        // as the count only grows, at no other.
        if (blocks.load() == 5) {
            // Set before the wait, since the thread can report nothing while it is blocked.
            held.store(true);
            WaitForSingleObject(release, INFINITE);
        }
    }

    const HANDLE release;
    std::atomic<bool> held{false};
};

TEST(WaveInCaptureWhileTheSinkWorks, StopWaitsForTheSinkAndStillReleasesTheDevice)
{
    ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
        << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    HoldingSink sink;
    audio::Capture capture{sink};
    ASSERT_EQ(capture.Start("0"), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.held.load(); }));
    // The other buffer comes back meanwhile; whether Stop begins before or
    // after the sink returns, neither buffer may stay with the device.
    std::thread stopper([&] { capture.Stop(); });
    // Stop waits for the capture thread, which is held in the sink. Called on this thread ahead of
    // SetEvent it would not return, hence the separate stopper thread.
    SetEvent(sink.release);
    stopper.join();
    EXPECT_FALSE(capture.HasThread());
    EXPECT_TRUE(capture.IsDeviceReleased());
    EXPECT_EQ(sink.failures.load(), 0);
}

TEST_F(WaveInCaptureTest, StartingAgainSwitchesToTheOtherDevice)
{
    ASSERT_EQ(capture.Start("0"), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks.load() >= 20; }));
    // Read while the capture still runs, hence the wider tolerance: 20 blocks last 0.46 s, so one
    // crossing more or less moves the result by about 1.1 Hz.
    EXPECT_NEAR(sink.toneHz(), 440.0, 4.0);
    RecordingSink second;
    // The switch is made with a second capture and sink, so that the crossings of the 440 Hz tone
    // do not mix with those of the 110 Hz one.
    audio::Capture other(second);
    capture.Stop();
    ASSERT_EQ(other.Start("1"), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return second.blocks.load() >= 32; }));
    other.Stop();
    EXPECT_NEAR(second.toneHz(), 110.0, 2.0);
}

TEST_F(WaveInCaptureTest, ADeviceThatDoesNotOpenLeavesAThreadThatEndsByItself)
{
    // One id is a number without a device, the other does not parse; both must end in the same
    // result.
    for (const char* id : {"7", "not a number"}) {
        EXPECT_EQ(capture.Start(id), audio::CaptureStartResult::OpenFailed) << id;
        // A failed start still leaves a thread to join, so Stop is due after it just as after a
        // successful one.
        EXPECT_TRUE(capture.HasThread()) << id;
        const auto stopping = std::chrono::steady_clock::now();
        capture.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s) << id;
        EXPECT_FALSE(capture.HasThread()) << id;
        EXPECT_TRUE(capture.IsDeviceReleased()) << id;
    }
    EXPECT_EQ(sink.blocks.load(), 0);
    // And the capture still records afterwards.
    ASSERT_EQ(capture.Start("0"), audio::CaptureStartResult::Started);
    EXPECT_TRUE(WaitUntil([&] { return sink.blocks.load() >= 5; }));
    capture.Stop();
}

TEST_F(WaveInCaptureTest, TheErrorTextsComeFromTheSystem)
{
    EXPECT_FALSE(audio::OpenFailureText("7").empty());
    // System error codes are passed negated; the silent-device error is the capture's own and has
    // a fixed text.
    EXPECT_FALSE(audio::CaptureErrorText(-int(MMSYSERR_NODRIVER)).empty());
    EXPECT_EQ(audio::CaptureErrorText(audio::WaveInCapture::kSilentDeviceError),
              "No audio arrived for 2 s");
}

// The listed name from wave-in's (at most 31 characters and a zero, or
// the whole field unended) and the endpoint's.
TEST(WaveInProductName, IsTheEndpointsWholeNameOrWaveInsWithoutASplitCharacter)
{
    const std::wstring longName = L"Microphone Array (Realtek(R) Audio Device)";
    // szPname holds MAXPNAMELEN, 32, characters including the zero, so 31 of this name's 42 remain
    // and it ends in "Au".
    const std::wstring cutAt31 = longName.substr(0, 31);
    const std::wstring thirty(30, L'x');
    // Two wchar_t on Windows. After thirty other characters the first half lands at place 31 and
    // the second is cut off; that lone half must not reach the listed name.
    const std::wstring guitar = L"\xD83C\xDFB8";  // U+1F3B8 as a surrogate pair
    struct Case {
        const char* what;
        std::wstring capsName;
        std::wstring endpointName;
        std::string listed;
    };
    // The endpoint's name is expected where it continues the cut one. "Line In" does not begin
    // like the cut name, so it must be ignored.
    const Case cases[] = {
        {"the same in both", L"In: default", L"In: default", "In: default"},
        {"cut by wave-in, whole at the endpoint", cutAt31, longName,
         "Microphone Array (Realtek(R) Audio Device)"},
        {"cut, no endpoint name", cutAt31, L"", "Microphone Array (Realtek(R) Au"},
        {"cut, the endpoint of another name", cutAt31, L"Line In",
         "Microphone Array (Realtek(R) Au"},
        {"the cut split a pair, no endpoint name", thirty + guitar.substr(0, 1), L"",
         std::string(30, 'x')},
        {"the field full and unended", std::wstring(MAXPNAMELEN, L'y'), L"",
         std::string(MAXPNAMELEN, 'y')},
        {"no name at all", L"", L"", ""},
    };
    for (const Case& c : cases) {
        WAVEINCAPSW caps{};
        // The zeroed structure supplies the ending zero for names of up to 31 characters. The 32
        // y's fill the field and leave none, so the reader has to stop at the field's size. A
        // longer case would write past it.
        std::copy(c.capsName.begin(), c.capsName.end(), caps.szPname);
        EXPECT_EQ(audio::WaveInProductName(caps.szPname, c.endpointName), c.listed) << c.what;
    }
}

TEST(WaveInProductName, IsInTheAnsiCodePage)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the expected bytes are those of code page 1252, not of " << GetACP();
    WAVEINCAPSW caps{};
    const std::wstring name = L"Ger\x00E4t";
    std::copy(name.begin(), name.end(), caps.szPname);
    // One byte, E4, in code page 1252, where UTF-8 would give two. The escape ends before the t,
    // which is no hex digit.
    EXPECT_EQ(audio::WaveInProductName(caps.szPname, L""), "Ger\xE4t");
}

// In a process of its own, with long-name.conf.
TEST(WaveInDeviceListOfALongName, ListsTheDeviceByItsWholeName)
{
    ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
        << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    ASSERT_TRUE(testsupport::ListLongNamedTestDevice());
    // sizeof counts the ending zero, hence the first -1. The name must be longer than the 31
    // characters that fit, or nothing would be cut and the test would prove nothing.
    static_assert(sizeof testsupport::kLongNamedDeviceName - 1 > MAXPNAMELEN - 1);
    const audio::CaptureDeviceList list = audio::ScanCaptureDevices();
    ASSERT_EQ(list.suitable.size(), 2u);
    EXPECT_EQ(list.suitable[0].description, testsupport::kGuitarDeviceName);
    EXPECT_EQ(list.suitable[1].description, testsupport::kLongNamedDeviceName);
    // The name is the device's: its 220 Hz sine.
    RecordingSink sink;
    audio::Capture capture{sink};
    ASSERT_EQ(capture.Start(list.suitable[1].id), audio::CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks.load() >= 20; }));
    capture.Stop();
    EXPECT_NEAR(sink.toneHz(), 220.0, 2.0);
}

// Wine's driver answers nothing when the device fails: the buffers stay
// with it. The capture counts the silence as the failure.
TEST(WaveInCaptureOfAFailingDevice, IsReportedOnceAfterItsSilenceAndTheThreadEndsByItself)
{
    ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
        << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    RecordingSink sink;
    audio::Capture capture{sink};
    // Both runs share one sink and its counters add up, so each run compares with the count it
    // began with: failures must go from 0 to 1, then from 1 to 2.
    for (int run = 0; run < 2; ++run) {
        // Each open is the device afresh: it records, then stops again.
        const int blocksBefore = sink.blocks.load();
        ASSERT_EQ(capture.Start("0"), audio::CaptureStartResult::Started) << "run " << run;
        // Longer than the default wait, as about 2 s of sound and then 2 s of silence pass before
        // the report.
        ASSERT_TRUE(WaitUntil([&] { return sink.failures.load() > run; }, 20s)) << "run " << run;
        ASSERT_EQ(sink.failures.load(), run + 1) << "no failure reported, run " << run;
        EXPECT_EQ(sink.lastError.load(), audio::WaveInCapture::kSilentDeviceError);
        // Twenty blocks are about 0.46 s, well under the roughly 86 blocks that 2 s of sound hold.
        EXPECT_GT(sink.blocksAtFailure.load(), blocksBefore + 20) << "it recorded first";
        EXPECT_EQ(sink.blocks.load(), sink.blocksAtFailure.load()) << "nothing after the failure";
        EXPECT_TRUE(capture.HasThread()) << "the thread waits for Stop to be joined";
        const auto stopping = std::chrono::steady_clock::now();
        capture.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
        EXPECT_FALSE(capture.HasThread());
        EXPECT_TRUE(capture.IsDeviceReleased()) << "run " << run;
    }
    // Checked again after the last Stop, so a second report made while stopping would show.
    EXPECT_EQ(sink.failures.load(), 2) << "once per capture";
}

}  // namespace
