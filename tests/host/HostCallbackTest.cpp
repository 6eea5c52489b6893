// The host callback's answers and call-backs, asked by a fixture plug-in the
// way a real one asks.
#include <gtest/gtest.h>

#include "host/core/HostCallback.hpp"
#include "host/core/PluginWnd.hpp"
#include "tests/host/support/FixturePlugin.hpp"

namespace {

using fixture::RecordedKind;
using hosttest::FixturePlugin;

// Each test starts from a freshly loaded recorder fixture. Loading dispatches nothing, so the
// calls a test reads afterwards are the ones its own question caused.
class HostCallbackThroughPlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_host.LoadPlugin(m_plugin.path().c_str())); }
    // The question goes out through the plug-in's exported function, so the callback is entered
    // from plug-in code. With withEffect false the plug-in passes no effect, which leaves the host
    // nobody to call back.
    intptr_t Ask(int32_t opcode, int32_t index, intptr_t value, bool withEffect = true)
    {
        return m_plugin.Symbol<fixture::CallHostFn>("recorder_call_host")(opcode, index, value,
                                                                          withEffect ? 1 : 0);
    }
    FixturePlugin m_plugin{"fixture-recorder"};
    // Declared after m_plugin and so destroyed before it: the host unloads while the fixture is
    // still there to record.
    host::CPluginWnd m_host;
};

TEST_F(HostCallbackThroughPlugin, BlockSizeAnswers8192AfterTellingThePlugin1024)
{
    // The answer and the size told to the plug-in differ on purpose: 8192 is returned, 1024 goes
    // out with effSetBlockSize.
    EXPECT_EQ(Ask(vst2::audioMasterGetBlockSize, 0, 0), 8192);
    const auto calls = m_plugin.Calls(RecordedKind::Dispatch);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, vst2::effSetBlockSize);
    EXPECT_EQ(calls[0].value, 1024);
    EXPECT_EQ(calls[0].onEntryThread, 1) << "the call-back runs on the asking thread";
}

TEST_F(HostCallbackThroughPlugin, SampleRateAnswers44100AfterTellingThePlugin)
{
    EXPECT_EQ(Ask(vst2::audioMasterGetSampleRate, 0, 0), 44100);
    const auto calls = m_plugin.Calls(RecordedKind::Dispatch);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, vst2::effSetSampleRate);
    EXPECT_EQ(calls[0].opt, 44100.0f);
}

TEST_F(HostCallbackThroughPlugin, WithoutAnEffectTheAnswersStayAndNothingIsCalledBack)
{
    EXPECT_EQ(Ask(vst2::audioMasterGetBlockSize, 0, 0, false), 8192);
    EXPECT_EQ(Ask(vst2::audioMasterGetSampleRate, 0, 0, false), 44100);
    EXPECT_EQ(Ask(vst2::audioMasterVersion, 0, 0, false), 2400);
    EXPECT_TRUE(m_plugin.DispatchedOpcodes().empty());
}

TEST(HostCallback, PinConnectedSaysConnectedForInputPinZeroOnly)
{
    struct Case {
        int32_t index;
        intptr_t value;  // 0: input pin, 1: output pin
        intptr_t answer;
    };
    // 0 is the answer for connected. With value 0, the indices 0 and -1 both get it and index 1
    // gets 1; with value 1 even index 0 gets 1.
    const Case cases[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {5, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(host::HostCallback(nullptr, vst2::audioMasterPinConnected, c.index, c.value,
                                     nullptr, 0.0f),
                  c.answer)
            << "index " << c.index << ", value " << c.value;
    }
}

TEST(HostCallback, EveryOtherRequestIsAnsweredWithZero)
{
    // 1000 and -1 lie outside the callback's range of opcodes, so unknown requests must fall
    // through to zero as well.
    for (int32_t opcode : {0, 2, 3, 5, 6, 7, 8, 13, 15, 18, 23, 32, 33, 37, 42, 43, 44, 1000, -1}) {
        EXPECT_EQ(host::HostCallback(nullptr, opcode, 0, 0, nullptr, 0.0f), 0)
            << "opcode " << opcode;
    }
    EXPECT_EQ(host::HostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
}

TEST(HostCallback, APluginThatAsksBackFromItsRateHandlerDoesNotRecurseWithoutEnd)
{
    // Its effSetSampleRate asks audioMasterGetSampleRate, whose call-back sends
    // effSetSampleRate again: the nested question is answered without a
    // further call-back.
    FixturePlugin plugin("fixture-asks-in-set-rate");
    host::CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    ASSERT_TRUE(host.Resume(1024, 44100.0f));
    // Resume sends the rate; its handler asks for the rate, and that call-back sends the rate a
    // second time. The question nested in there gets only its answer, so two rate calls stand
    // before the block size and mains on.
    const std::vector<int> expected = {vst2::effSetSampleRate, vst2::effSetSampleRate,
                                       vst2::effSetBlockSize, vst2::effMainsChanged};
    EXPECT_EQ(plugin.DispatchedOpcodes(), expected);
    // The outer and the nested question must both be answered with 44100; only the call-back is
    // left out of the nested one.
    for (const auto& answer : plugin.Calls(RecordedKind::HostAnswer)) {
        if (answer.opcode == vst2::audioMasterGetSampleRate) {
            EXPECT_EQ(answer.answer, 44100);
        }
    }
    // And a later question gets its call-back again.
    plugin.Symbol<fixture::CallHostFn>("recorder_call_host")(vst2::audioMasterGetBlockSize, 0, 0,
                                                             1);
    // Were the mark against recursion not cleared after the outer question, the last opcode would
    // still be effMainsChanged from Resume.
    EXPECT_EQ(plugin.DispatchedOpcodes().back(), vst2::effSetBlockSize);
}

}  // namespace
