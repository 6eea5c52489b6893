// run() of both tuners of tonewise.so, readouts included, allocates nothing and makes no
// system call (this program counts allocations, tonewise_test_allocation_hook).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "Lv2Bundle.hpp"
#include "tests/support/AllocationHook.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

// Drives the descriptor directly on buffers allocated before the test body starts, so the host
// side adds no allocations of its own to the counts.
class TunerLv2RealTime : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.error();
        descriptor = lv2test::findPlugin(library, GetParam());
        ASSERT_NE(descriptor, nullptr);
        const LV2_Feature* const features[] = {nullptr};
        handle =
            descriptor->instantiate(descriptor, 48000.0, lv2test::bundlePath().c_str(), features);
        ASSERT_NE(handle, nullptr);
        descriptor->connect_port(handle, 0, tone.data());
        descriptor->connect_port(handle, 1, output.data());
        for (uint32_t port = 2; port < 11; ++port)
            descriptor->connect_port(handle, port, &controls[port]);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when handle may still be null.
        // Cleanup has to happen here, before the library member closes the binary.
        if (handle != nullptr)
            descriptor->cleanup(handle);
    }

    // Half a second of a tone and of silence: readouts of a reading and of
    // a status, and every state of the analysis between them.
    void runHalfSeconds()
    {
        // 24 blocks of 1000 frames are 24000 frames, half a second at 48 kHz, so each signal spans
        // five readout periods of 4800 frames.
        for (const std::vector<float>* block : {&tone, &silence}) {
            descriptor->connect_port(handle, 0, const_cast<float*>(block->data()));
            for (int n = 0; n < 24; ++n)
                descriptor->run(handle, kFrames);
        }
        // A block of zero frames is held to the same checks.
        descriptor->run(handle, 0);
    }

    static constexpr uint32_t kFrames = 1000;
    lv2test::Lv2Library library{"tonewise.so"};
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> tone = lv2test::sine(440.0, 0.5f, 48000.0, kFrames);
    std::vector<float> silence = std::vector<float>(kFrames, 0.0f);
    std::vector<float> output = std::vector<float>(kFrames);
    float controls[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 440.0f};  // the last: a reference
};

TEST_P(TunerLv2RealTime, RunAllocatesNothingAfterActivation)
{
    {
        // Activation has its own counter, so its allocations stay out of the zero expected below.
        AllocationCounter counter;
        descriptor->activate(handle);
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the plug-in's own allocations";
    }
    {
        AllocationCounter counter;
        runHalfSeconds();
        EXPECT_EQ(counter.allocated(), 0);
        EXPECT_EQ(counter.released(), 0);
    }
    // The port started at 0, so this also shows that readouts took place while allocations were
    // counted.
    EXPECT_EQ(controls[9], 1.0f) << "the last readout said No Signal";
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

}  // namespace
