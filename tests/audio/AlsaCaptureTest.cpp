// The capture thread against ALSA devices of the tests' own configuration:
// file devices over "null" (plain files, or FIFOs fed at real-time pace) and
// the test device type, which paces itself, overruns when read too late,
// fails or falls silent on request.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/AlsaCapture.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/FifoFeeder.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using audio::AlsaCapture;
using audio::CaptureStartResult;
using testsupport::AlsaConfig;
using testsupport::TempDir;
using testsupport::WaitUntil;

// Runs AlsaCapture against devices that each test writes into its own ALSA configuration, and
// judges it by what reaches a sink on the capture thread. A test installs the configuration,
// starts the capture by device name, polls the sink's counters until enough has arrived, and then
// stops the capture. Known sample patterns, a ramp or a constant, show which frame or which device
// a block came from. The sink is declared before the capture in each test, so it outlives the
// thread that writes to it.
constexpr int kBlock = audio::kBlockFrames;
// The capture asks for periods of two blocks, which the test device grants;
// its stall_after and fail_after count periods.
constexpr size_t kBlocksPerPeriod = 2;

// Keeps every block it gets, in storage sized up front.
class RecordingSink : public audio::CaptureSink {
public:
    // Frames are stereo, left and right interleaved, hence two samples each. Blocks past maxBlocks
    // are dropped and not counted, so a test must not wait for more blocks than it made room for.
    explicit RecordingSink(size_t maxBlocks)
        : m_frames(maxBlocks * kBlock * 2), m_maxBlocks(maxBlocks)
    {}

    // Runs on the capture thread while the test polls blocks(). The samples and the frame count
    // are written first and the block count last, with release order; the acquire load in blocks()
    // then guarantees that the test can read every block below the count it saw.
    void OnCaptureBlock(int frameCount, const int16_t* frames) override
    {
        if (std::this_thread::get_id() == m_creator) {
            m_onCreatorThread.store(true, std::memory_order_relaxed);
        }
        const size_t block = m_blocks.load(std::memory_order_relaxed);
        if (block < m_maxBlocks) {
            std::memcpy(&m_frames[block * kBlock * 2], frames,
                        sizeof(int16_t) * 2 * static_cast<size_t>(frameCount));
            // Wraps after 4096 blocks; the largest sink here holds 1024, so no entry is
            // overwritten.
            m_blockFrames[block % 4096] = frameCount;
            m_blocks.store(block + 1, std::memory_order_release);
        }
        // Sleeps after the block is published, so the test already sees it while the capture
        // thread is held up. The count has moved on by the next call, so the delay happens once as
        // long as the sink has room.
        if (static_cast<long>(block) == delayAtBlock) {
            usleep(static_cast<useconds_t>(delayMs) * 1000);
        }
    }
    void OnCaptureFailed(int error) override
    {
        m_error.store(error);
        m_failures.fetch_add(1);
    }

    size_t blocks() const { return m_blocks.load(std::memory_order_acquire); }
    int failures() const { return m_failures.load(); }
    int error() const { return m_error.load(); }
    int blockFrames(size_t block) const { return m_blockFrames[block % 4096]; }
    bool anyBlockOnCreatorThread() const { return m_onCreatorThread.load(); }
    int16_t left(size_t block, int frame) const { return m_frames[(block * kBlock + frame) * 2]; }
    int16_t right(size_t block, int frame) const
    {
        return m_frames[(block * kBlock + frame) * 2 + 1];
    }

    // The capture thread reads these two without any lock. -1 matches no block number, so there is
    // no delay by default.
    long delayAtBlock = -1;  // set before the capture starts
    int delayMs = 0;

private:
    std::vector<int16_t> m_frames;
    int m_blockFrames[4096] = {};
    size_t m_maxBlocks;
    std::atomic<size_t> m_blocks{0};
    std::atomic<int> m_failures{0};
    std::atomic<int> m_error{0};
    // The thread that constructs the sink, which is the test's own, to tell it from the capture
    // thread.
    const std::thread::id m_creator = std::this_thread::get_id();
    std::atomic<bool> m_onCreatorThread{false};
};

// Ends the test program if a call it guards never returns.
class HangGuard {
public:
    // The thread starts in the constructor and reads m_what and m_done at once, so m_thread has to
    // stay the last member: members are initialised in the order of their declaration.
    explicit HangGuard(const char* what) : m_what(what), m_thread([this] { Watch(); }) {}
    ~HangGuard()
    {
        m_done = true;
        m_thread.join();
    }

private:
    // Polls 3000 times at 10 ms, about 30 seconds, before giving up. It aborts the whole process
    // because a call that hangs on the test's thread can't be made to return from here.
    void Watch()
    {
        for (int i = 0; i < 3000 && !m_done; ++i) {
            usleep(10000);
        }
        if (!m_done) {
            std::fprintf(stderr, "%s hung\n", m_what);
            std::abort();
        }
    }
    const char* m_what;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Frame i of the recording: a ramp on the left, another on the right.
int16_t RampLeft(int i)
{
    // Rises by 7 a frame and wraps within the 16-bit range: frame 0 gives -32768, frame 1 -32761,
    // frame 9362 32766 and frame 9363 -32763. A lost or repeated frame thus shows at once.
    return static_cast<int16_t>((i * 7) % 65536 - 32768);
}
int16_t RampRight(int i)
{
    // Runs from 0 down to -999 and starts over at frame 1000, unlike the left ramp, so swapped
    // channels are noticed too.
    return static_cast<int16_t>(-(i % 1000));
}

std::vector<int16_t> RampRecording(int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] = RampLeft(i);
        samples[2 * i + 1] = RampRight(i);
    }
    return samples;
}

// The right channel stays zero; the left value alone tells which recording a block came from.
std::vector<int16_t> ConstantRecording(int frames, int16_t left)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2, 0);
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] = left;
    }
    return samples;
}

bool SystemAllowsFifo()
{
    bool allowed = false;
    // Asks on a throwaway thread, so that a granted SCHED_FIFO ends with it and the test's own
    // thread keeps its scheduling. The join comes before the result is read.
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

class AlsaCaptureTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(AlsaCaptureTest, AKnownRecordingArrivesBlockByBlockOnTheCaptureThread)
{
    const int frames = 16 * kBlock;
    testsupport::WriteRaw(m_dir.file("ramp.raw"), RampRecording(frames));
    AlsaConfig(m_dir).FileDevice("ramp", "Ramp", m_dir.file("ramp.raw")).Install();

    RecordingSink sink(16);
    {
        AlsaCapture capture(sink);
        ASSERT_EQ(capture.Start("ramp"), CaptureStartResult::Started);
        // Ten of the recording's sixteen blocks are enough.
        ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 10u; }));
        capture.Stop();
        EXPECT_FALSE(capture.HasThread());
    }
    EXPECT_FALSE(sink.anyBlockOnCreatorThread()) << "blocks arrive on the capture thread";
    for (size_t block = 0; block < 10; ++block) {
        ASSERT_EQ(sink.blockFrames(block), kBlock) << "block " << block;
        for (int frame = 0; frame < kBlock; ++frame) {
            const int i = static_cast<int>(block) * kBlock + frame;
            ASSERT_EQ(sink.left(block, frame), RampLeft(i)) << "frame " << i;
            ASSERT_EQ(sink.right(block, frame), RampRight(i)) << "frame " << i;
        }
    }
}

TEST_F(AlsaCaptureTest, StopReturnsWhenAFifoDeviceStopsDeliveringInTheMiddleOfARead)
{
    // 20 blocks at real-time pace, then the feeder keeps the FIFO open and
    // writes nothing: the file plug-in sits in a blocking read.
    testsupport::WriteRaw(m_dir.file("ramp.raw"), RampRecording(20 * kBlock));
    testsupport::FifoFeeder feeder(m_dir, "fifo", m_dir.file("ramp.raw"), false);
    AlsaConfig(m_dir).FileDevice("fifo", "Fifo", feeder.fifo()).Install();

    // Room for more than the 20 blocks fed, so that a surplus block would be counted and fail the
    // test.
    RecordingSink sink(64);
    AlsaCapture capture(sink);
    ASSERT_EQ(capture.Start("fifo"), CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 20; }));
    usleep(150000);  // well inside the read that never ends
    {
        // The guard lives only in this scope: it covers the Stop call and is gone before the
        // checks.
        HangGuard guard("Stop on a silent FIFO device");
        capture.Stop();
    }
    EXPECT_FALSE(capture.HasThread());
    EXPECT_EQ(sink.blocks(), 20u) << "a read ended by the stop delivers nothing";
    EXPECT_EQ(sink.failures(), 0);
    for (size_t block = 0; block < 20; ++block) {
        EXPECT_EQ(sink.left(block, 5), RampLeft(static_cast<int>(block) * kBlock + 5));
        EXPECT_EQ(sink.right(block, 1000), RampRight(static_cast<int>(block) * kBlock + 1000));
    }
}

TEST_F(AlsaCaptureTest, StopReturnsWhenADeviceFallsSilentWhileTheThreadWaitsForIt)
{
    AlsaConfig(m_dir).TestDevice("silent", "Falls silent", "stall_after 3").Install();
    RecordingSink sink(64);
    AlsaCapture capture(sink);
    ASSERT_EQ(capture.Start("silent"), CaptureStartResult::Started);
    // Three periods of two blocks each: all six blocks are in before the device falls silent. The
    // pause after it gives the thread time to be waiting for a fourth period when Stop is called.
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 3 * kBlocksPerPeriod; }));
    usleep(150000);
    {
        HangGuard guard("Stop on a silent device");
        capture.Stop();
    }
    // Every block the device delivered, the last one too, and no other.
    EXPECT_EQ(sink.blocks(), 3 * kBlocksPerPeriod);
    EXPECT_EQ(sink.failures(), 0);
    // A device that goes silent is not to be taken for an overrun.
    EXPECT_EQ(capture.OverrunCount(), 0u);
}

TEST_F(AlsaCaptureTest, AnOverrunIsRecoveredAndCountedAndBlocksKeepComing)
{
    AlsaConfig(m_dir).TestDevice("paced", "Paced", "").Install();
    RecordingSink sink(256);
    sink.delayAtBlock = 2;  // the plug-in takes far longer than two periods once
    sink.delayMs = 300;
    AlsaCapture capture(sink);
    ASSERT_EQ(capture.Start("paced"), CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 10; }));
    capture.Stop();
    EXPECT_GE(capture.OverrunCount(), 1u);
    EXPECT_EQ(sink.failures(), 0);
    // Continuity is checked inside each block only, since frames may be lost between blocks at the
    // overrun. The device's left channel counts up by one a frame and wraps at 32768; adding 32768
    // before the remainder undoes a wrap, so from 32760 to 2 is (2 - 32760 + 32768) % 32768 = 10
    // frames.
    for (size_t block = 0; block < sink.blocks(); ++block) {
        EXPECT_EQ(sink.blockFrames(block), kBlock);
        // Every block is whole: its frames follow one another.
        EXPECT_EQ((sink.left(block, kBlock - 1) - sink.left(block, 0) + 32768) % 32768, kBlock - 1)
            << "block " << block;
    }
}

TEST_F(AlsaCaptureTest, ADeviceThatFailsEndsTheCaptureAndReportsOnce)
{
    AlsaConfig(m_dir).TestDevice("failing", "Failing", "fail_after 4").Install();
    RecordingSink sink(64);
    AlsaCapture capture(sink);
    ASSERT_EQ(capture.Start("failing"), CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.failures() > 0; }));
    const size_t blocksAtFailure = sink.blocks();
    // Time for a second report or a late block to turn up, which the next checks would catch.
    usleep(100000);
    EXPECT_EQ(sink.failures(), 1);
    EXPECT_EQ(sink.error(), -ENODEV);
    // Four periods are at most eight blocks; fewer may have been handed on when the failure was
    // noticed.
    EXPECT_LE(blocksAtFailure, 4 * kBlocksPerPeriod);
    EXPECT_EQ(sink.blocks(), blocksAtFailure);
    EXPECT_TRUE(capture.HasThread()) << "the ended thread waits for Stop";
    {
        HangGuard guard("Stop after a device failure");
        capture.Stop();
    }
    EXPECT_FALSE(capture.HasThread());
    EXPECT_EQ(sink.failures(), 1);
    // The device can be started again.
    EXPECT_EQ(capture.Start("failing"), CaptureStartResult::Started);
    // The second run fails as the first did, and the sink's count goes on from 1 to 2, so each run
    // reports its own failure once.
    ASSERT_TRUE(WaitUntil([&] { return sink.failures() == 2; }));
    capture.Stop();
}

TEST_F(AlsaCaptureTest, DevicesThatCannotStartLeaveAThreadThatEndsByItself)
{
    // The A-law device opens but can't give the capture's sample format, and the other one runs at
    // 48 kHz only, so both fail after the open, in the preparation. The name "nonexistent" is not
    // configured at all and fails at the open.
    AlsaConfig(m_dir)
        .Raw("pcm.alawonly {\n type alaw\n slave { pcm null format S16_LE }\n}")
        .TestDevice("rate48k", "48 kHz only", "rate 48000")
        .Install();
    struct Case {
        const char* pcmName;
        CaptureStartResult result;
    };
    RecordingSink sink(4);
    AlsaCapture capture(sink);
    // One capture object goes through all the cases, so each Stop must also leave it ready for the
    // next Start.
    for (const Case c : {Case{"nonexistent", CaptureStartResult::OpenFailed},
                         Case{"alawonly", CaptureStartResult::PrepareFailed},
                         Case{"rate48k", CaptureStartResult::PrepareFailed}}) {
        EXPECT_EQ(capture.Start(c.pcmName), c.result) << c.pcmName;
        EXPECT_TRUE(capture.HasThread()) << c.pcmName;
        HangGuard guard("Stop after a failed start");
        capture.Stop();
        EXPECT_FALSE(capture.HasThread());
    }
    EXPECT_EQ(sink.blocks(), 0u);
    EXPECT_EQ(sink.failures(), 0);
}

TEST_F(AlsaCaptureTest, SwitchingDevicesEndsTheOldCaptureBeforeTheNewOneDelivers)
{
    testsupport::WriteRaw(m_dir.file("a.raw"), ConstantRecording(64 * kBlock, 1000));
    testsupport::WriteRaw(m_dir.file("b.raw"), ConstantRecording(64 * kBlock, 2000));
    testsupport::FifoFeeder feederA(m_dir, "fifo-a", m_dir.file("a.raw"), true);
    testsupport::FifoFeeder feederB(m_dir, "fifo-b", m_dir.file("b.raw"), true);
    AlsaConfig(m_dir)
        .FileDevice("a", "A", feederA.fifo())
        .FileDevice("b", "B", feederB.fifo())
        .Install();

    RecordingSink sink(256);
    AlsaCapture capture(sink);
    ASSERT_EQ(capture.Start("a"), CaptureStartResult::Started);
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 3; }));
    // Started without a Stop in between: Start itself has to end the running capture first.
    ASSERT_EQ(capture.Start("b"), CaptureStartResult::Started);
    const size_t blocksAtSwitch = sink.blocks();
    ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= blocksAtSwitch + 3; }));
    capture.Stop();

    // A's blocks, then B's, never mixed: the first of B's may have come
    // before Start returned, none of A's after.
    size_t firstOfB = 0;
    while (firstOfB < sink.blocks() && sink.left(firstOfB, 0) == 1000) {
        ++firstOfB;
    }
    EXPECT_GE(firstOfB, 3u);
    // With five blocks of A and one of B delivered when Start returns, firstOfB is 5 and
    // blocksAtSwitch 6. Had A's blocks gone on after the return, firstOfB would exceed the count
    // taken there.
    EXPECT_LE(firstOfB, blocksAtSwitch);
    // Looks at both ends of each block, so a block begun by one device and finished by the other
    // fails, as does a block of A's that follows one of B's.
    for (size_t block = 0; block < sink.blocks(); ++block) {
        const int16_t expected = block < firstOfB ? 1000 : 2000;
        EXPECT_EQ(sink.left(block, 0), expected) << "block " << block;
        EXPECT_EQ(sink.left(block, kBlock - 1), expected) << "block " << block;
    }
}

TEST_F(AlsaCaptureTest, RealTimePriorityOnlyForADeviceThatPacesTheReads)
{
    testsupport::WriteRaw(m_dir.file("file.raw"), RampRecording(8 * kBlock));
    AlsaConfig(m_dir)
        .TestDevice("paced", "Paced", "")
        .FileDevice("file", "Plain file", m_dir.file("file.raw"))
        .Install();
    // Whether real-time scheduling is granted depends on the machine's limits, so the paced device
    // is held to what the probe found and not to a fixed answer.
    const bool fifoAllowed = SystemAllowsFifo();
    {
        RecordingSink sink(64);
        AlsaCapture capture(sink);
        ASSERT_EQ(capture.Start("paced"), CaptureStartResult::Started);
        // Two windows of eight blocks have been judged.
        ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 17; }));
        EXPECT_EQ(capture.RunsRealTime(), fifoAllowed);
        capture.Stop();
        // Stop also clears the state, so that a stopped capture does not report real time.
        EXPECT_FALSE(capture.RunsRealTime());
    }
    {
        RecordingSink sink(1024);
        AlsaCapture capture(sink);
        ASSERT_EQ(capture.Start("file"), CaptureStartResult::Started);
        // Far more than the eight blocks in the file: the device goes on delivering past its end,
        // without pacing, through many judging windows.
        ASSERT_TRUE(WaitUntil([&] { return sink.blocks() >= 1000; }));
        EXPECT_FALSE(capture.RunsRealTime()) << "a plain file never blocks";
        capture.Stop();
    }
}

}  // namespace
