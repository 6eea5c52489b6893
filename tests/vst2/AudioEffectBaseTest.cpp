// The effect and editor base classes, driven through the AEffect record the
// way a host drives them, with a small effect and editor of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "vst2/AEffEditor.hpp"
#include "vst2/AudioEffectX.hpp"
#include "vst2/VstStrings.hpp"

namespace {

using namespace vst2;
using vst2test::dispatch;
using vst2test::testHost;
using vst2test::testHostCallback;

// Flags and counters shared by a test and its effect and editor. It belongs to the fixture rather
// than to either object, because their destructors write the deleted flags and the test reads them
// once the objects are gone.
struct Probe {
    bool effectDeleted = false;
    bool editorDeleted = false;
    int bufferCalls = 0;  // overrides that write into a host buffer
    int programSets = 0;
    // Only the overrides that call throwIfAsked obey this: processReplacing, both parameter
    // methods and getEffectName.
    bool throwEverywhere = false;
    // canDo reads this on each call, so a test can flip it between two resumes of the same effect.
    bool canReceiveMidi = false;
};

class ProbeEditor : public AEffEditor {
public:
    ProbeEditor(AudioEffect* effect, Probe& probe) : AEffEditor(effect), probe(probe)
    {
        // The third value is the bottom and the fourth the right edge, which makes the editor 240
        // wide and 113 high. The two differ, so a mix-up of the axes shows.
        rect = {0, 0, 113, 240};
    }
    ~ProbeEditor() override { probe.editorDeleted = true; }

    bool getRect(ERect** out) override
    {
        *out = &rect;
        return true;
    }
    bool open(void* window) override
    {
        AEffEditor::open(window);
        openedWith = window;
        return true;
    }
    void close() override
    {
        ++closes;
        // The base version still has to run, because isOpen is inherited and a test expects it to
        // be false after closing.
        AEffEditor::close();
    }
    void idle() override { ++idles; }
    bool onKeyDown(VstKeyCode& key) override
    {
        // The key arrives by reference, so it is copied for the test to read after the dispatcher
        // has returned.
        lastKey = key;
        return true;
    }

    ERect rect;
    void* openedWith = nullptr;
    int closes = 0;
    int idles = 0;
    VstKeyCode lastKey{};

private:
    Probe& probe;
};

// An effect that reports to the Probe what reached it. It is built on testHostCallback, so
// whatever it asks of the host is counted in testHost().
class ProbeEffect : public AudioEffectX {
public:
    ProbeEffect(Probe& probe, int32_t programs = 3, int32_t params = 2)
        : AudioEffectX(testHostCallback, programs, params), probe(probe)
    {}
    ~ProbeEffect() override { probe.effectDeleted = true; }

    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        throwIfAsked();
        for (int32_t i = 0; i < frames; ++i)
            outputs[0][i] = inputs[0][i];
    }
    void setProgram(int32_t program) override
    {
        // Counts what got past the dispatcher's range check; the base call then stores the number
        // that effGetProgram answers later.
        ++probe.programSets;
        AudioEffectX::setProgram(program);
    }
    void setParameter(int32_t, float) override { throwIfAsked(); }
    float getParameter(int32_t) override
    {
        throwIfAsked();
        return 0.25f;
    }
    bool getEffectName(char* name) override
    {
        throwIfAsked();
        ++probe.bufferCalls;
        copyString(name, "Probe", kVstMaxEffectNameLen);
        return true;
    }
    void getProgramName(char* name) override
    {
        ++probe.bufferCalls;
        copyString(name, "Program", kVstMaxProgNameLen);
    }
    int32_t canDo(char* text) override
    {
        // Counted before strcmp, which reads text and therefore needs a non-null pointer; the
        // null-buffer test relies on such calls stopping earlier.
        ++probe.bufferCalls;
        return probe.canReceiveMidi && std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0;
    }
    using AudioEffectX::isSynth;

private:
    void throwIfAsked()
    {
        if (probe.throwEverywhere)
            throw std::runtime_error("Probe effect asked to throw");
    }
    Probe& probe;
};

// Gives each test a new effect and drives it through its record. The effect is not deleted here
// directly: effClose does that, so effect and record both dangle after a close.
class AudioEffectBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counters are cleared before the effect is built, so a host call made by its constructor
        // would be counted too.
        testHost().reset();
        effect = new ProbeEffect(probe);
        record = effect->getAeffect();
    }
    void TearDown() override
    {
        // A test that closed the effect itself has left record dangling, so only the flag in probe
        // may be looked at here. In the other tests this close is what frees the effect and any
        // editor still attached.
        if (!probe.effectDeleted) {
            EXPECT_EQ(dispatch(record, effClose), 1);
        }
    }
    // The effect owns the editor from here on and deletes it on effClose. A test that detaches it
    // with setEditor(nullptr) must delete it itself.
    ProbeEditor* attachEditor()
    {
        auto* editor = new ProbeEditor(effect, probe);
        effect->setEditor(editor);
        return editor;
    }

    Probe probe;
    ProbeEffect* effect = nullptr;
    AEffect* record = nullptr;
};

TEST_F(AudioEffectBase, NewRecordCarriesThePublishedDefaults)
{
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->object, effect);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_NE(record->process, nullptr);
    EXPECT_NE(record->setParameter, nullptr);
    EXPECT_NE(record->getParameter, nullptr);
    EXPECT_NE(record->processReplacing, nullptr);
    EXPECT_NE(record->processDoubleReplacing, nullptr);
    EXPECT_EQ(record->numPrograms, 3);
    EXPECT_EQ(record->numParams, 2);
    EXPECT_EQ(record->numInputs, 1);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->flags, 0);
    EXPECT_EQ(record->initialDelay, 0);
    EXPECT_EQ(record->ioRatio, 1.0f);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getBlockSize(), 1024);
    EXPECT_EQ(testHost().callsOf(audioMasterVersion), 0) << "construction asks the host nothing";
}

TEST_F(AudioEffectBase, StoresFiniteSampleRatesAndAnyBlockSize)
{
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(record, effSetBlockSize, 0, 512);
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    EXPECT_EQ(effect->getBlockSize(), 512);

    // These follow 48000 and not the default, so a rate that was ignored can be told from one
    // reset to 44100.
    dispatch(record, effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    dispatch(record, effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::infinity());
    EXPECT_EQ(effect->getSampleRate(), 48000.0f) << "a rate that is no number is not taken";
}

TEST_F(AudioEffectBase, CloseDeletesTheEffectAndItsEditorAndAnswersOne)
{
    attachEditor();
    EXPECT_EQ(dispatch(record, effClose), 1);
    // Read from probe, since effect and record can no longer be used at this point.
    EXPECT_TRUE(probe.effectDeleted);
    EXPECT_TRUE(probe.editorDeleted);
}

TEST_F(AudioEffectBase, AnswersZeroToWhatItDoesNotKnowAndItsVersionTo2400)
{
    // Numbers at the extremes of int32_t are mixed with named opcodes for features the probe
    // effect does not provide.
    const int32_t unanswered[] = {-1,
                                  9,
                                  16,
                                  22,
                                  effProcessEvents,
                                  effCanBeAutomated,
                                  effGetPlugCategory,
                                  effGetVendorVersion,
                                  effGetTailSize,
                                  effSetSpeakerArrangement,
                                  effShellGetNextPlugin,
                                  effStartProcess,
                                  effSetProcessPrecision,
                                  78,
                                  1000,
                                  std::numeric_limits<int32_t>::max()};
    // Index and value are 1, so an answer that merely echoed an argument would not pass for 0.
    for (int32_t opcode : unanswered)
        EXPECT_EQ(dispatch(record, opcode, 1, 1), 0) << "opcode " << opcode;

    char capability[] = "sendVstEvents";
    EXPECT_EQ(dispatch(record, effCanDo, 0, 0, capability), 0);
    EXPECT_EQ(dispatch(record, effGetVstVersion), 2400);
}

TEST_F(AudioEffectBase, SetProgramReachesTheEffectOnlyForExistingPrograms)
{
    // With three programs the valid numbers are 0 to 2, so 3 is the first one past the end. The
    // low 32 bits of 1 << 40 are all zero, so a range check made after narrowing to int32_t would
    // mistake it for program 0.
    for (intptr_t program : {intptr_t{-1}, intptr_t{3}, intptr_t{100}, intptr_t{1} << 40})
        dispatch(record, effSetProgram, 0, program);
    EXPECT_EQ(probe.programSets, 0);
    EXPECT_EQ(dispatch(record, effGetProgram), 0);

    dispatch(record, effSetProgram, 0, 2);
    EXPECT_EQ(probe.programSets, 1);
    EXPECT_EQ(dispatch(record, effGetProgram), 2);
}

TEST_F(AudioEffectBase, NullBuffersNeverReachTheEffect)
{
    const int32_t bufferOpcodes[] = {effSetProgramName,
                                     effGetProgramName,
                                     effGetParamLabel,
                                     effGetParamDisplay,
                                     effGetParamName,
                                     effEditGetRect,
                                     effGetChunk,
                                     effSetChunk,
                                     effString2Parameter,
                                     effGetProgramNameIndexed,
                                     effGetInputProperties,
                                     effGetOutputProperties,
                                     effGetEffectName,
                                     effGetVendorString,
                                     effGetProductString,
                                     effCanDo,
                                     effGetParameterProperties,
                                     effProcessEvents};
    // With an editor attached, the 0 from effEditGetRect must come from the null pointer and not
    // from a missing editor.
    attachEditor();
    // The value 16 gives effSetChunk a non-zero size, so the null pointer is the reason for its
    // refusal.
    for (int32_t opcode : bufferOpcodes)
        EXPECT_EQ(dispatch(record, opcode, 0, 16, nullptr), 0) << "opcode " << opcode;
    // getEffectName, getProgramName and canDo do this counting; the other opcodes are checked by
    // their answer alone.
    EXPECT_EQ(probe.bufferCalls, 0);
}

TEST_F(AudioEffectBase, EditorRegistrationSetsAndClearsTheEditorFlag)
{
    ProbeEditor* editor = attachEditor();
    EXPECT_EQ(record->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(effect->getEditor(), editor);

    effect->setEditor(nullptr);
    EXPECT_EQ(record->flags & effFlagsHasEditor, 0);
    EXPECT_FALSE(probe.editorDeleted) << "clearing the editor hands it back to the caller";
    // The effect no longer knows this editor, so the close in TearDown will not delete it.
    delete editor;
}

TEST_F(AudioEffectBase, EditorOpcodesReachTheEditor)
{
    ProbeEditor* editor = attachEditor();

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, &rect), 1);
    // An ASSERT, because the lines after it dereference rect.
    ASSERT_EQ(rect, &editor->rect) << "the host receives the editor's own rectangle";
    EXPECT_EQ(rect->right - rect->left, 240);
    EXPECT_EQ(rect->bottom - rect->top, 113);

    // A made-up window id carried in a pointer. The probe editor only stores it, and it must never
    // be dereferenced.
    void* window = reinterpret_cast<void*>(uintptr_t{0x3a00007});
    EXPECT_EQ(dispatch(record, effEditOpen, 0, 0, window), 1);
    EXPECT_EQ(editor->openedWith, window);
    dispatch(record, effEditIdle);
    dispatch(record, effEditIdle);
    EXPECT_EQ(editor->idles, 2);

    // The index carries the character, the value the virtual key and the float the modifier, so
    // 2.0f has to arrive as 2.
    EXPECT_EQ(dispatch(record, effEditKeyDown, 'a', 7, nullptr, 2.0f), 1);
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, 7);
    EXPECT_EQ(editor->lastKey.modifier, 2);
    // Converting a float to an integer type that cannot hold it is undefined in C++, so such
    // modifiers must become 0 beforehand. The key itself still arrives. The previous modifier was
    // 2, so the first 0 cannot be a leftover.
    for (float nonsense : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 1.0e10f}) {
        EXPECT_EQ(dispatch(record, effEditKeyDown, 'b', 1, nullptr, nonsense), 1);
        EXPECT_EQ(editor->lastKey.modifier, 0) << "modifier sent as " << nonsense;
    }

    dispatch(record, effEditClose);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_FALSE(editor->isOpen());
}

TEST_F(AudioEffectBase, EditorOpcodesWithoutAWindowOrRectangleAnswerZero)
{
    // An editor is present, so the zeros below are due to the null arguments.
    ProbeEditor* editor = attachEditor();
    EXPECT_EQ(dispatch(record, effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(editor->openedWith, nullptr) << "window id 0 is not passed to open";
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(AudioEffectBase, EditorOpcodesWithoutAnEditorAnswerZero)
{
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    // Any non-null address will do as the window, which leaves the missing editor as the only
    // reason for a 0.
    int window = 0;
    EXPECT_EQ(dispatch(record, effEditOpen, 0, 0, &window), 0);
    EXPECT_EQ(dispatch(record, effEditIdle), 0);
    EXPECT_EQ(dispatch(record, effEditClose), 0);
    EXPECT_EQ(dispatch(record, effEditKeyDown, 'a'), 0);
}

TEST_F(AudioEffectBase, ExceptionsInsideTheEffectStopAtTheRecord)
{
    probe.throwEverywhere = true;
    char name[kVstMaxEffectNameLen] = "untouched";
    EXPECT_EQ(dispatch(record, effGetEffectName, 0, 0, name), 0);
    // Without the exception the effect would answer 0.25, so 0 shows the fallback value.
    EXPECT_EQ(record->getParameter(record, 0), 0.0f);
    // This call and processReplacing return nothing to compare. They pass if no exception gets out
    // of the record's functions.
    record->setParameter(record, 0, 0.5f);
    float sample = 0.5f;
    float* channels[] = {&sample};
    record->processReplacing(record, channels, channels, 1);
}

TEST_F(AudioEffectBase, TrampolinesIgnoreARecordThatIsNotAnEffect)
{
    // Value initialisation leaves every field zero, the magic number and dispatcher included. The
    // static functions are therefore called directly, since dispatch() would call through a null
    // pointer.
    AEffect stranger{};
    EXPECT_EQ(AudioEffect::dispatchEffectClass(&stranger, effGetVstVersion, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(AudioEffect::dispatchEffectClass(nullptr, effClose, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(AudioEffect::getParameterClass(nullptr, 0), 0.0f);
    AudioEffect::processReplacingClass(nullptr, nullptr, nullptr, 16);
}

TEST_F(AudioEffectBase, ResumeAsksForEventsOnlyFromEffectsThatTakeThem)
{
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(testHost().callsOf(audioMasterWantMidi), 0);

    probe.canReceiveMidi = true;
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(testHost().callsOf(audioMasterWantMidi), 1);

    // Switched off again so that the third resume can ask for events only because of isSynth. The
    // counter is not reset in between, hence 2.
    probe.canReceiveMidi = false;
    effect->isSynth(true);
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(testHost().callsOf(audioMasterWantMidi), 2);
    EXPECT_EQ(dispatch(record, effGetPlugCategory), kPlugCategSynth);
}

TEST_F(AudioEffectBase, ChunkRequestsWithoutAChunkAnswerZeroBytes)
{
    // Starts out non-null, so the null expected below proves that the request overwrote it.
    void* data = &probe;
    EXPECT_EQ(dispatch(record, effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
    char bytes[16] = {};
    EXPECT_EQ(dispatch(record, effSetChunk, 0, sizeof bytes, bytes), 0);
}

TEST(CopyString, WritesAtMostTheBufferAndAlwaysTerminates)
{
    // bufferBytes includes the terminator: 8 bytes keep the 7 characters of "exactly", "abc" just
    // fits in 4, and 1 byte has room for the terminator alone.
    struct Case {
        const char* source;
        std::size_t bufferBytes;
        std::string expected;
    };
    const Case cases[] = {
        {"Tuner", 32, "Tuner"},
        {"exactly-eight-chars", 8, "exactly"},
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"", 8, ""},
        {nullptr, 8, ""},
        {"anything", 1, ""},
    };
    for (const Case& c : cases) {
        // Four extra bytes hold '#' as a guard, so a write past the stated size changes one of
        // them without leaving the vector.
        std::vector<char> buffer(c.bufferBytes + 4, '#');
        copyString(buffer.data(), c.source, c.bufferBytes);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << "buffer of " << c.bufferBytes;
        for (std::size_t i = c.bufferBytes; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i << " past a buffer of " << c.bufferBytes;
    }
    char untouched = '#';
    // With a size of 0 there is no room even for the terminator, so nothing may be written.
    copyString(&untouched, "x", 0);
    EXPECT_EQ(untouched, '#');
    copyString(nullptr, "x", 8);
}

}  // namespace
