// processReplacing of tuner.so and of tuner-precise.so allocates nothing and
// makes no system call; nor does setting their parameters, which hosts do
// from their audio thread.
//
// The program links the allocation hook (tests/support/AllocationHook.hpp),
// which replaces the global operator new and delete; the plug-in's own calls
// to them bind to it, so every allocation inside the plug-in is counted while
// a counter lives. A positive control proves the hook sees the plug-in.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "tests/support/AllocationHook.hpp"

namespace {

using namespace vst2;
using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

// The plug-ins by their built paths; each loaded once for the program.
vst2test::PluginLibrary& libraryAt(const char* path)
{
    static vst2test::PluginLibrary tuner(TUNER_PLUGIN_PATH);
    static vst2test::PluginLibrary precise(TUNER_PRECISE_PLUGIN_PATH);
    return std::strcmp(path, TUNER_PLUGIN_PATH) == 0 ? tuner : precise;
}

class TunerRealTime : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int32_t kFrames = 1024;

    void SetUp() override
    {
        vst2test::testHost().reset();
        ASSERT_TRUE(library().isLoaded()) << library().getError();
        effect = library().create(vst2test::testHostCallback);
        ASSERT_NE(effect, nullptr);
        input.resize(kFrames);
        output.resize(kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            input[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0627f);
    }
    void TearDown() override
    {
        if (effect != nullptr) {
            EXPECT_EQ(send(effClose), 1);
        }
    }

    vst2test::PluginLibrary& library() const { return libraryAt(GetParam()); }
    intptr_t send(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
    {
        return vst2test::dispatch(effect, opcode, index, value, ptr, opt);
    }

    // Eight blocks: the standard analyzer fills its 3528-sample block and
    // then drops samples, the precise analysis's ring wraps, so every state
    // the audio thread meets is crossed.
    void processBlocks(int blocks = 8)
    {
        float* inputs[] = {input.data()};
        float* outputs[] = {output.data()};
        for (int block = 0; block < blocks; ++block)
            effect->processReplacing(effect, inputs, outputs, kFrames);
        effect->processReplacing(effect, inputs, outputs, 0);
    }

    vst2::AEffect* effect = nullptr;
    std::vector<float> input;
    std::vector<float> output;
};

TEST_P(TunerRealTime, ProcessingAllocatesNothingAfterConstructionResumeOrSuspend)
{
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after construction";
        EXPECT_EQ(counter.released(), 0) << "after construction";
    }
    {
        AllocationCounter counter;
        send(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        send(effMainsChanged, 0, 1);
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the plug-in's own allocations";
    }
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after resume";
        EXPECT_EQ(counter.released(), 0) << "after resume";
    }
    send(effMainsChanged, 0, 0);
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after suspend";
        EXPECT_EQ(counter.released(), 0) << "after suspend";
    }
}

TEST_P(TunerRealTime, TheEntryPointCreatesNothingForAHostWithoutAVersion)
{
    vst2test::testHost().versionAnswer = 0;
    const vst2test::PluginLibrary& plugin = library();
    AllocationCounter counter;
    EXPECT_EQ(plugin.create(vst2test::testHostCallback), nullptr);
    EXPECT_EQ(counter.allocated(), 0);
}

TEST_P(TunerRealTime, ProcessingMakesNoSystemCall)
{
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";

    for (bool resumed : {false, true}) {
        if (resumed)
            send(effMainsChanged, 0, 1);
        // Run every path once in the parent first, so that nothing is left
        // to bind or fault in lazily inside the child.
        processBlocks();
        if (resumed)
            send(effMainsChanged, 0, 1);
        EXPECT_EQ(runWithoutSystemCalls([this] { processBlocks(); }), "exited 0")
            << (resumed ? "after resume" : "after construction");
    }
}

TEST_P(TunerRealTime, SettingParametersAllocatesNothingAndMakesNoSystemCall)
{
    // Every parameter of either plug-in and one beyond, to values that
    // change the choice each time.
    auto setAll = [this] {
        for (int32_t index = 0; index < 7; ++index)
            for (float value : {0.0f, 0.3f, 0.77f, 1.0f, -1.0f, 0.5f}) {
                effect->setParameter(effect, index, value);
                (void)effect->getParameter(effect, index);
            }
    };
    setAll();
    {
        AllocationCounter counter;
        setAll();
        EXPECT_EQ(counter.allocated(), 0);
        EXPECT_EQ(counter.released(), 0);
    }
    EXPECT_EQ(runWithoutSystemCalls(setAll), "exited 0");
}

// Both plug-ins, named by their files.
INSTANTIATE_TEST_SUITE_P(BothTuners, TunerRealTime,
                         ::testing::Values(TUNER_PLUGIN_PATH, TUNER_PRECISE_PLUGIN_PATH),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Tuner" : "TunerPrecise");
                         });

}  // namespace
