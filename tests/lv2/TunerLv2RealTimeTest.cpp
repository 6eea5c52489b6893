// run() of both tuners of tonewise.so allocates nothing, makes no system call
// (this program counts allocations, tonewise_test_allocation_hook) and runs
// no readout: the readouts are the host worker's, stepped between the
// blocks, and run() changes no output port but through their replies. The
// precise tuner's instrument ports are connected too, and the host changes
// the instrument at every block: run() hands the choice on, the worker
// builds the instrument. And the precise tuner with its strum port on, fed
// a strum in guitar-standard with the strings' ports connected: run() still
// allocates nothing and makes no system call while the worker reads the
// strings onto their ports.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "Lv2Bundle.hpp"
#include "strum/BuiltInStrums.hpp"
#include "tests/support/AllocationHook.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/lv2/TunerPorts.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using namespace tuner::lv2port;
using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

constexpr uint32_t kPortCount = kPreciseTunerPortCount;

// The output control ports of either tuner hold the same values in both.
bool sameOutputs(const float* controls, const float* other)
{
    return std::equal(controls + kFrequency, controls + kReference, other + kFrequency) &&
           std::equal(controls + kFirstInstrumentOutput, controls + kPortCount,
                      other + kFirstInstrumentOutput);
}

class TunerLv2RealTime : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.error();
        descriptor = lv2test::findPlugin(library, GetParam());
        ASSERT_NE(descriptor, nullptr);
        const LV2_Feature* const features[] = {worker.feature(), nullptr};
        handle =
            descriptor->instantiate(descriptor, 48000.0, lv2test::bundlePath().c_str(), features);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(worker.attach(descriptor, handle));
        descriptor->connect_port(handle, 0, tone.data());
        descriptor->connect_port(handle, 1, output.data());
        controls[kReference] = 440.0f;
        for (uint32_t port = kFrequency; port < kPortCount; ++port)
            descriptor->connect_port(handle, port, &controls[port]);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when handle may still be null.
        // Cleanup has to happen here, before the library member closes the binary.
        if (handle != nullptr)
            descriptor->cleanup(handle);
    }

    // What happened inside run() alone, over runHalfSeconds.
    struct InsideRun {
        long allocated = 0;
        long released = 0;
        int portChanges = 0;  // blocks after which an output port differed
    };

    // One run() of frames, counted into inside, then the worker stepped
    // (outside what is counted).
    void runCounted(uint32_t frames, InsideRun& inside)
    {
        float before[kPortCount];
        std::copy(controls, controls + kPortCount, before);
        {
            AllocationCounter counter;
            descriptor->run(handle, frames);
            inside.allocated += counter.allocated();
            inside.released += counter.released();
        }
        if (!sameOutputs(controls, before))
            ++inside.portChanges;
        worker.step();
    }

    // Half a second of a tone and of silence, the worker stepped after each
    // block: readouts of a reading and of a status, and every state of the
    // analysis between them. Every block comes with another tuning and
    // capo.
    InsideRun runHalfSeconds()
    {
        InsideRun inside;
        int blocks = 0;
        auto runCountedBlock = [&](uint32_t frames) {
            controls[kTuning] = float(blocks % tuner::kTuningChoiceCount);
            controls[kCapo] = float(blocks % tuner::kCapoChoiceCount);
            ++blocks;
            runCounted(frames, inside);
        };
        for (const std::vector<float>* block : {&tone, &silence}) {
            descriptor->connect_port(handle, 0, const_cast<float*>(block->data()));
            for (int n = 0; n < 24; ++n)
                runCountedBlock(kFrames);
        }
        runCountedBlock(0);
        return inside;
    }

    static constexpr uint32_t kFrames = 1000;
    lv2test::Lv2Library library{"tonewise.so"};
    lv2test::Lv2HostWorker worker;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> tone = lv2test::sine(440.0, 0.5f, 48000.0, kFrames);
    std::vector<float> silence = std::vector<float>(kFrames, 0.0f);
    std::vector<float> output = std::vector<float>(kFrames);
    float controls[kPortCount] = {};
};

TEST_P(TunerLv2RealTime, RunAllocatesNothingAfterActivation)
{
    {
        AllocationCounter counter;
        descriptor->activate(handle);
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the plug-in's own allocations";
    }
    const InsideRun inside = runHalfSeconds();
    EXPECT_EQ(inside.allocated, 0);
    EXPECT_EQ(inside.released, 0);
    EXPECT_EQ(controls[kStatus], 1.0f) << "the last readout said No Signal";
    descriptor->deactivate(handle);
}

// A readout changes the output ports; run() never does, though every
// 100 ms it asks the worker for one (10 requests in 1 s at 48 kHz), and
// the worker's readouts do change them.
TEST_P(TunerLv2RealTime, RunRunsNoReadoutButAsksTheWorker)
{
    descriptor->activate(handle);
    descriptor->run(handle, 0);  // the ports take the instance's values
    float start[kPortCount];
    std::copy(controls, controls + kPortCount, start);
    const InsideRun inside = runHalfSeconds();
    EXPECT_EQ(inside.portChanges, 0);
    EXPECT_EQ(worker.scheduledCount(), 10u);
    EXPECT_EQ(worker.responseCount(), 10u);
    EXPECT_FALSE(sameOutputs(controls, start)) << "the readouts came";
    descriptor->deactivate(handle);
}

TEST_P(TunerLv2RealTime, RunMakesNoSystemCall)
{
    // Without this check, a harness that let calls through would make the real expectation below
    // pass for nothing.
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";
    descriptor->activate(handle);
    // One pass runs unguarded first, so the guarded one starts from a plug-in that has already
    // processed audio.
    runHalfSeconds();
    EXPECT_EQ(runWithoutSystemCalls([this] { runHalfSeconds(); }), "exited 0");
    descriptor->deactivate(handle);
}

// The names follow the order of the values: index 0 is Standard, any other Precise. A third tuner
// needs a name of its own, as test names must be unique.
INSTANTIATE_TEST_SUITE_P(Tuners, TunerLv2RealTime,
                         ::testing::Values(tuner::lv2uri::kStandardTuner,
                                           tuner::lv2uri::kPreciseTuner),
                         [](const auto& info) { return info.index == 0 ? "Standard" : "Precise"; });

class TunerLv2StrumRealTime : public TunerLv2RealTime {
protected:
    // The strum through run() in blocks of kFrames, the worker stepped
    // after each (outside what is counted); the instrument stays.
    InsideRun runStrum()
    {
        InsideRun inside;
        for (size_t done = 0; done + kFrames <= chord.size(); done += kFrames) {
            descriptor->connect_port(handle, 0, chord.data() + done);
            runCounted(kFrames, inside);
            for (int number = 1; number <= tuner::kMostStrumStrings; ++number)
                stringsSounded += controls[stringSoundingPort(number)] == 1.0f ? 1 : 0;
        }
        return inside;
    }

    void strumInGuitarStandard()
    {
        controls[kTuning] = float(tuner::tuningChoiceIndex("guitar-standard"));
        controls[kStrum] = 1.0f;
        descriptor->activate(handle);
        descriptor->run(handle, 0);  // the ports take the instance's values
    }

    std::vector<float> chord = tuner::testing::guitarDownstroke(48000.0);
    int stringsSounded = 0;  // string ports at 1, summed over the blocks
};

TEST_P(TunerLv2StrumRealTime, RunAllocatesNothingWhileTheWorkerReadsTheStrings)
{
    strumInGuitarStandard();
    const InsideRun inside = runStrum();
    EXPECT_EQ(inside.allocated, 0);
    EXPECT_EQ(inside.released, 0);
    EXPECT_EQ(inside.portChanges, 0) << "only the worker's replies change the ports";
    EXPECT_GT(stringsSounded, 0) << "the strings' ports must have read the strum";
    descriptor->deactivate(handle);
}

TEST_P(TunerLv2StrumRealTime, RunMakesNoSystemCallWhileStrumIsOn)
{
    strumInGuitarStandard();
    runStrum();
    EXPECT_GT(stringsSounded, 0) << "the strings' ports must have read the strum";
    EXPECT_EQ(runWithoutSystemCalls([this] { runStrum(); }), "exited 0");
    descriptor->deactivate(handle);
}

INSTANTIATE_TEST_SUITE_P(Tuners, TunerLv2StrumRealTime,
                         ::testing::Values(tuner::lv2uri::kPreciseTuner),
                         [](const auto&) { return "Precise"; });

}  // namespace
