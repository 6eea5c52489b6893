// processReplacing of tuner.so and of tuner-precise.so allocates nothing and
// makes no system call; nor does setting their parameters, which hosts do
// from their audio thread. And from the inside (the effect linked into the
// test), "Tuner Precise" with Strum on in a guitar tuning: processing a
// strum, between readouts that read its strings, allocates nothing and
// makes no system call either.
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
#include "strum/BuiltInStrums.hpp"
#include "tests/support/AllocationHook.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"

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
        for (int32_t index = 0; index < 8; ++index)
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

TEST(PreciseTunerStrumRealTime, ProcessingAStrumAllocatesNothingAndMakesNoSystemCall)
{
    vst2test::testHost().reset();
    auto* effect = new tuner::PreciseTunerEffect(vst2test::testHostCallback);
    AEffect* record = effect->getAeffect();
    record->setParameter(record, tuner::PreciseTunerEffect::kTuningIndex, 1.0f / 23.0f);
    record->setParameter(record, tuner::PreciseTunerEffect::kStrumIndex, 1.0f);
    ASSERT_EQ(effect->getCore().getInstrumentChoice().strum, tuner::StrumMode::On);
    vst2test::dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    vst2test::dispatch(record, effMainsChanged, 0, 1);

    std::vector<float> chord = tuner::testing::guitarDownstroke(44100.0);
    std::vector<float> output(chord.size());
    constexpr size_t kBlock = 441;
    size_t at = 0;
    // A second of processing (100 ms at a time), then a readout, as the
    // editor's idle runs it, outside the checks: it may allocate.
    auto processTenthOfASecond = [&] {
        for (int block = 0; block < 10 && at + kBlock <= chord.size(); ++block, at += kBlock) {
            float* inputs[] = {chord.data() + at};
            float* outputs[] = {output.data() + at};
            record->processReplacing(record, inputs, outputs, static_cast<int32_t>(kBlock));
        }
    };
    bool strumRead = false;
    for (int tenth = 0; tenth < 19; ++tenth) {
        const size_t startedAt = at;
        {
            AllocationCounter counter;
            processTenthOfASecond();
            EXPECT_EQ(counter.allocated(), 0) << "tenth " << tenth;
            EXPECT_EQ(counter.released(), 0) << "tenth " << tenth;
        }
        // The same stretch again, in a child without system calls.
        const size_t endedAt = at;
        at = startedAt;
        EXPECT_EQ(runWithoutSystemCalls(processTenthOfASecond), "exited 0") << "tenth " << tenth;
        at = endedAt;
        const tuner::ReadoutResult readout = effect->getCore().readout();
        if (readout.hasStrumReading && readout.strum.active)
            for (const tuner::StringReading& string : readout.strum.strings)
                strumRead = strumRead || string.sounding;
    }
    EXPECT_TRUE(strumRead) << "the readouts must have read strings, so the strum path ran";
    vst2test::dispatch(record, effClose);
}

}  // namespace
