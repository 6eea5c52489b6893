// tuner.so through the only interface a host has: the two exports, the
// AEffect record, the dispatcher and processReplacing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TunerPluginFixture.hpp"

namespace {

using namespace vst2;
using tunertest::HostText;
using tunertest::tunerLibrary;
using tunertest::TunerPlugin;
using vst2test::dispatch;
using vst2test::testHost;
using vst2test::testHostCallback;

TEST_F(TunerPlugin, RecordDescribesAOneInOneOutEffectWithAnEditor)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 0);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    // 0x11 is 1 + 16, so exactly two flag bits are set. The comparison is exact, and a flag added
    // to the effect fails here until this value follows.
    EXPECT_EQ(effect->flags, 0x11);
    EXPECT_EQ(effect->uniqueID, 0x6774756E);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_NE(effect->object, nullptr);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    // SetUp resets the test host before it creates the effect, so this count covers the creation
    // alone: the version is asked for once.
    EXPECT_EQ(testHost().callsOf(audioMasterVersion), 1);
}

// Each exported name is looked up and called directly, past the loader's create(), so every effect
// made here has to be closed here as well.
TEST(TunerEntryPoints, BothNamesCreateTheSameKindOfEffect)
{
    ASSERT_TRUE(tunerLibrary().isLoaded());
    EXPECT_EQ(tunerLibrary().getEntryName(), "VSTPluginMain");
    for (const char* name : {"VSTPluginMain", "main"}) {
        const VstPluginMainProc entry = tunerLibrary().lookUp(name);
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(testHostCallback);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->uniqueID, 0x6774756E) << name;
        EXPECT_EQ(dispatch(effect, effClose), 1);
    }
}

// Creation starts with a version question to the host. An answer of 0 ends it with a null effect,
// and so does a null callback, which leaves nobody to ask.
TEST(TunerEntryPoints, AHostThatAnswersNoVersionGetsNoEffect)
{
    testHost().reset();
    testHost().versionAnswer = 0;
    EXPECT_EQ(tunerLibrary().create(testHostCallback), nullptr);
    // Counted before the next create(), so the single call belongs to the refused attempt above.
    EXPECT_EQ(testHost().callsOf(audioMasterVersion), 1);
    EXPECT_EQ(tunerLibrary().create(nullptr), nullptr) << "no host callback at all";
    // The test host is shared by the tests of this program, so the zero answer must not stay
    // behind for the next one.
    testHost().reset();
}

// Every request of the table a host may send, with its answer and, for the
// text requests, what lands in a buffer of the promised size.
enum class Text { None, Untouched, Empty, Equals };

// One row of the table: the arguments of a single dispatcher call, the return value it must give
// and the state its text buffer must be left in.
struct Request {
    const char* what;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    intptr_t answer;
    // Also decides what is sent: None passes a null pointer, the other kinds pass a real buffer.
    Text text;
    // Read only for Text::Equals, which is why the other rows can leave it null.
    const char* expected;
};

// GoogleTest finds this function through the argument's namespace and prints a failing row by its
// name instead of as raw bytes.
void PrintTo(const Request& request, std::ostream* out)
{
    *out << request.what;
}

// Each row meets a freshly created effect, so no row can rely on an earlier one: "suspend" is sent
// without a resume before it. With a single program, only index 0 has an indexed name; 1 and -1
// answer 0 and leave the buffer alone.
const Request requests[] = {
    {"open", effOpen, 0, 0, 0, 0, Text::None, nullptr},
    {"current program", effGetProgram, 0, 0, 0, 0, Text::None, nullptr},
    {"program name", effGetProgramName, 0, 0, 0, 0, Text::Equals, "Pgm. 1"},
    {"parameter label", effGetParamLabel, 0, 0, 0, 0, Text::Untouched, nullptr},
    {"parameter display", effGetParamDisplay, 0, 0, 0, 0, Text::Untouched, nullptr},
    {"parameter name", effGetParamName, 0, 0, 0, 0, Text::Empty, nullptr},
    {"sample rate", effSetSampleRate, 0, 0, 48000.0f, 0, Text::None, nullptr},
    {"block size", effSetBlockSize, 0, 512, 0, 0, Text::None, nullptr},
    {"resume", effMainsChanged, 0, 1, 0, 0, Text::None, nullptr},
    {"suspend", effMainsChanged, 0, 0, 0, 0, Text::None, nullptr},
    {"editor idle", effEditIdle, 0, 0, 0, 0, Text::None, nullptr},
    {"editor close", effEditClose, 0, 0, 0, 0, Text::None, nullptr},
    {"program name 0", effGetProgramNameIndexed, 0, 0, 0, 1, Text::Equals, "Pgm. 1"},
    {"program name 1", effGetProgramNameIndexed, 1, 0, 0, 0, Text::Untouched, nullptr},
    {"program name -1", effGetProgramNameIndexed, -1, 0, 0, 0, Text::Untouched, nullptr},
    {"category", effGetPlugCategory, 0, 0, 0, kPlugCategEffect, Text::None, nullptr},
    {"effect name", effGetEffectName, 0, 0, 0, 1, Text::Equals, "Tuner"},
    {"vendor", effGetVendorString, 0, 0, 0, 1, Text::Equals, "ZUB s/w"},
    {"product", effGetProductString, 0, 0, 0, 1, Text::Equals, "ZUB guitar tuner"},
    {"vendor version", effGetVendorVersion, 0, 0, 0, 1, Text::None, nullptr},
    {"VST version", effGetVstVersion, 0, 0, 0, 2400, Text::None, nullptr},
    {"automatable", effCanBeAutomated, 0, 0, 0, 0, Text::None, nullptr},
    {"tail size", effGetTailSize, 0, 0, 0, 0, Text::None, nullptr},
    {"bypass", effSetBypass, 0, 1, 0, 0, Text::None, nullptr},
    {"begin set program", effBeginSetProgram, 0, 0, 0, 0, Text::None, nullptr},
    {"end set program", effEndSetProgram, 0, 0, 0, 0, Text::None, nullptr},
    {"start process", effStartProcess, 0, 0, 0, 0, Text::None, nullptr},
    {"stop process", effStopProcess, 0, 0, 0, 0, Text::None, nullptr},
    {"process precision", effSetProcessPrecision, 0, 1, 0, 0, Text::None, nullptr},
    {"vendor specific", effVendorSpecific, 0, 0, 0, 0, Text::None, nullptr},
    {"shell plug-in", effShellGetNextPlugin, 0, 0, 0, 0, Text::Untouched, nullptr},
    {"unknown 9", 9, 0, 0, 0, 0, Text::Untouched, nullptr},
    {"unknown 1000", 1000, 0, 0, 0, 0, Text::Untouched, nullptr},
};

// Joins the plug-in fixture to the table's parameter, so SetUp and TearDown create and close one
// effect per row.
class TunerRequest : public TunerPlugin, public ::testing::WithParamInterface<Request> {};

TEST_P(TunerRequest, AnswersAsPublished)
{
    const Request& request = GetParam();
    // 64 bytes: the largest buffer any of these requests promises.
    HostText<64> text;
    void* ptr = request.text == Text::None ? nullptr : text.data();
    EXPECT_EQ(send(request.opcode, request.index, request.value, ptr, request.opt), request.answer);
    // Untouched and Empty differ: the first wants all 64 + 8 bytes still '#', the second wants a
    // terminator written as the very first byte.
    switch (request.text) {
    case Text::None:
        break;
    case Text::Untouched:
        EXPECT_TRUE(text.untouched()) << text.text();
        break;
    case Text::Empty:
        EXPECT_EQ(text.text(), "");
        break;
    case Text::Equals:
        EXPECT_EQ(text.text(), request.expected);
        break;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "program name 1" becomes program_name_1 and "program name -1" becomes program_name__1, so the
// two stay apart. A new row needs a name that still differs after this replacement.
INSTANTIATE_TEST_SUITE_P(Dispatcher, TunerRequest, ::testing::ValuesIn(requests),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(TunerPlugin, CanDoAnswersZeroForEveryCapability)
{
    for (const char* capability :
         {"receiveVstMidiEvent", "receiveVstEvents", "sendVstEvents", "bypass", "1in1out",
          "plugAsChannelInsert", "offline", "", "x-nonsense"}) {
        // The dispatcher takes a non-const pointer, so each literal is copied into a writable,
        // terminated string first.
        std::string copy = capability;
        EXPECT_EQ(send(effCanDo, 0, 0, copy.data()), 0) << capability;
    }
    // Resuming is the moment at which an effect that wants events would ask its host for them, so
    // the count is read after it.
    send(effMainsChanged, 0, 1);
    EXPECT_EQ(testHost().callsOf(audioMasterWantMidi), 0) << "the tuner takes no events";
}

TEST_F(TunerPlugin, EditorRectangleIs240By113)
{
    ERect* rect = nullptr;
    // The request passes the address of a pointer, and the effect stores the address of its
    // rectangle there.
    EXPECT_EQ(send(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    // The edges are coordinates; with top and left at 0, bottom is the height of 113 and right the
    // width of 240.
    EXPECT_EQ(rect->bottom, 113);
    EXPECT_EQ(rect->right, 240);
    ERect* again = nullptr;
    // A second request has to give the same address, which shows that no rectangle is allocated
    // per call and the host has none to free.
    send(effEditGetRect, 0, 0, &again);
    EXPECT_EQ(again, rect) << "the editor hands out its own rectangle";
}

TEST_F(TunerPlugin, ChunkIsEmpty)
{
    // Starts out pointing at itself, so the null found below must have been written by the effect
    // and is not left over from here.
    void* data = &data;
    EXPECT_EQ(send(effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
    char bytes[32] = {};
    // For this request the value argument carries the length of the data, here 32 bytes.
    EXPECT_EQ(send(effSetChunk, 0, sizeof bytes, bytes), 0);
}

TEST_F(TunerPlugin, ParametersDoNotExist)
{
    // The record reports no parameters, so even index 0 is out of range. A set must leave no trace
    // that the following get could return.
    for (int32_t index : {0, 1, -1, 100}) {
        effect->setParameter(effect, index, 0.75f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f) << "index " << index;
    }
}

TEST_F(TunerPlugin, ProgramNameIsCutTo23Characters)
{
    char longName[] = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
    EXPECT_EQ(send(effSetProgramName, 0, 0, longName), 0);
    HostText<kVstMaxProgNameLen> name;
    send(effGetProgramName, 0, 0, name.data());
    // The buffer holds 24 bytes including the terminator, which leaves 23 characters, a to w. The
    // guard bytes show that the terminator did not land behind them.
    EXPECT_EQ(std::string(name.data()), "abcdefghijklmnopqrstuvw");
    EXPECT_TRUE(name.guardsIntact());
}

TEST_F(TunerPlugin, ProgramNameIsReadOnlyUpToTheBufferTheInterfacePromises)
{
    // A host name buffer of 24 bytes with no terminator in it.
    char unterminated[kVstMaxProgNameLen];
    // All 24 bytes are 'x', so a copy that looked for a terminator would run past the array.
    // Reading has to stop at the promised size, and the stored name keeps 23 of them.
    std::memset(unterminated, 'x', sizeof unterminated);
    send(effSetProgramName, 0, 0, unterminated);
    HostText<kVstMaxProgNameLen> name;
    send(effGetProgramName, 0, 0, name.data());
    EXPECT_EQ(std::string(name.data()), std::string(23, 'x'));
}

// The effect keeps two names for its program: the current one, which a host may change, and the
// factory one, which the indexed request reports. Selecting program 0 copies the factory name over
// the current one.
TEST_F(TunerPlugin, RenamedProgramKeepsItsFactoryNameAndSetProgramRestoresIt)
{
    char newName[] = "Drop D";
    send(effSetProgramName, 0, 0, newName);
    HostText<kVstMaxProgNameLen> current;
    send(effGetProgramName, 0, 0, current.data());
    EXPECT_EQ(current.text(), "Drop D");

    HostText<kVstMaxProgNameLen> indexed;
    EXPECT_EQ(send(effGetProgramNameIndexed, 0, 0, indexed.data()), 1);
    EXPECT_EQ(indexed.text(), "Pgm. 1");

    // The program number travels in the value argument, not in the index. Number 1 is out of range
    // and must change nothing, the edited name included.
    send(effSetProgram, 0, 1);
    HostText<kVstMaxProgNameLen> afterInvalid;
    send(effGetProgramName, 0, 0, afterInvalid.data());
    EXPECT_EQ(afterInvalid.text(), "Drop D") << "program 1 does not exist";

    send(effSetProgram, 0, 0);
    HostText<kVstMaxProgNameLen> restored;
    send(effGetProgramName, 0, 0, restored.data());
    EXPECT_EQ(restored.text(), "Pgm. 1");
    EXPECT_EQ(send(effGetProgram), 0);
}

TEST_F(TunerPlugin, PassesEverySampleThroughBitForBit)
{
    // Values that arithmetic on the way through could alter: signed zeros, a denormal, the largest
    // float, an infinity and NaNs of both signs. Some lie outside the usual range of -1 to 1, so
    // clipping would show as well.
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              2.5f,
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> input(1024);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = i < std::size(specials) ? specials[i]
                                           : std::sin(static_cast<float>(i) * 0.0627f) * 0.8f;
    // 99 occurs nowhere in the input, so a sample the effect failed to write cannot pass for a
    // copied one.
    std::vector<float> output(input.size(), 99.0f);

    send(effMainsChanged, 0, 1);
    for (int block = 0; block < 5; ++block) {  // across the analyzer's Full state too
        process(input.data(), output.data(), static_cast<int32_t>(input.size()));
        // Compares bytes because == would not do: a NaN is unequal to itself, and -0.0 equals 0.0.
        ASSERT_EQ(std::memcmp(input.data(), output.data(), input.size() * sizeof(float)), 0)
            << "block " << block;
    }
}

TEST_F(TunerPlugin, ProcessesInPlace)
{
    std::vector<float> buffer(1024);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = std::sin(static_cast<float>(i) * 0.1f);
    // Copied before the call, since input and output are the same memory and the call may
    // overwrite it.
    const std::vector<float> original = buffer;
    // No resume has been sent, so this also shows that sound passes through an effect that was
    // never switched on.
    process(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
    // Comparing by value is enough here, as a sine holds no NaN.
    EXPECT_EQ(buffer, original);
}

TEST_F(TunerPlugin, ABlockOfNoFramesTouchesNoSample)
{
    // Input and output start with different values, so even one copied sample would show. Negative
    // counts are to be treated like zero and not converted to a huge unsigned length.
    float input[] = {0.5f};
    float output[] = {-3.0f};
    for (int32_t frames : {0, -1, -1024}) {
        process(input, output, frames);
        EXPECT_EQ(output[0], -3.0f) << frames << " frames";
    }
}

TEST_F(TunerPlugin, EditorWithoutAWindowDoesNotOpen)
{
    // A null window is refused with 0, and so is a null place for the rectangle. Idle and close
    // then reach an editor that never opened and only have to return.
    EXPECT_EQ(send(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(send(effEditGetRect, 0, 0, nullptr), 0);
    send(effEditIdle);
    send(effEditClose);
}

}  // namespace
