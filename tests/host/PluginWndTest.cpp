// CPluginWnd against fixture plug-ins loaded through dlopen: binding, the
// flag checks, switching on and off, the 16-bit conversion, the editor window
// and the order of everything the plug-in is sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/core/PluginWnd.hpp"
#include "tests/host/support/FixturePlugin.hpp"

namespace {

using fixture::RecordedKind;
using host::CPluginWnd;
using hosttest::FixturePlugin;

// Never dereferenced. It only has to come out again as the pointer argument of effEditOpen.
void* const kFakeWindowHandle = reinterpret_cast<void*>(0x5150);

// Belongs to the parent rather than the window, so it can still be read once the window has been
// destroyed.
struct WindowLog {
    int created = 0;
    int destroyed = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<int> opcodesWhenDestroyed;  // what the plug-in had got by then
};

// Takes a snapshot of the plug-in's opcodes in its destructor. That is how a test can tell whether
// effEditClose was sent while the window still existed.
class FakeWindow : public host::EditorWindow {
public:
    // The opcodes come as a function, not a list, because they have to be read when the window
    // dies and not when it is made.
    FakeWindow(WindowLog& log, std::function<std::vector<int>()> opcodes)
        : m_log(log), m_opcodes(std::move(opcodes))
    {}
    ~FakeWindow() override
    {
        ++m_log.destroyed;
        m_log.opcodesWhenDestroyed = m_opcodes();
    }
    void* NativeHandle() const override { return kFakeWindowHandle; }

private:
    WindowLog& m_log;
    std::function<std::vector<int>()> m_opcodes;
};

// Must outlive the windows it makes: they hold a reference to its log and a lambda that captures
// this. The tests therefore declare the parent before the host, whose destructor may still close
// an editor.
class FakeParent : public host::EditorWindowParent {
public:
    explicit FakeParent(const FixturePlugin& plugin) : m_plugin(plugin) {}
    std::unique_ptr<host::EditorWindow> CreateEditorWindow(int x, int y, int width,
                                                           int height) override
    {
        // A refused request leaves the log untouched, so created counts only the windows that were
        // really handed out.
        if (refuse) {
            return nullptr;
        }
        ++log.created;
        log.x = x;
        log.y = y;
        log.width = width;
        log.height = height;
        return std::make_unique<FakeWindow>(log, [this] { return m_plugin.DispatchedOpcodes(); });
    }
    WindowLog log;
    bool refuse = false;

private:
    const FixturePlugin& m_plugin;
};

// Lets a braced list stand inside EXPECT_EQ: the preprocessor would split a bare list at its
// commas, but the parentheses of this call protect them.
std::vector<int> Opcodes(std::initializer_list<int> list)
{
    return std::vector<int>(list);
}

TEST(PluginWnd, BindsVstPluginMainAndSendsNothingWhileLoading)
{
    FixturePlugin plugin("fixture-recorder");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    EXPECT_TRUE(host.IsLoaded());
    EXPECT_EQ(plugin.Calls(RecordedKind::Entry).size(), 1u);
    // The entry point asked for the host's version; effOpen is never sent.
    const auto answers = plugin.Calls(RecordedKind::HostAnswer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].opcode, vst2::audioMasterVersion);
    EXPECT_EQ(answers[0].answer, 2400);
    // effEditGetRect is missing here too: the editor's size is asked for only when somebody needs
    // it.
    EXPECT_TRUE(plugin.DispatchedOpcodes().empty());
}

TEST(PluginWnd, BindsMainWhenTheLibraryExportsOnlyMain)
{
    FixturePlugin plugin("fixture-main-only");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    EXPECT_EQ(plugin.Calls(RecordedKind::Entry).size(), 1u);
}

TEST(PluginWnd, BindsTheEntryOfAPluginLinkedToRunAwayFromAddressZero)
{
    FixturePlugin plugin("fixture-high-text-segment");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    EXPECT_EQ(plugin.Calls(RecordedKind::Entry).size(), 1u);
}

// One fixture the host must turn down after its entry point has run.
struct RefusedCase {
    const char* fixture;
    bool getsClose;  // a record was returned, so it must be closed
};

class PluginWndRefuses : public ::testing::TestWithParam<RefusedCase> {};

// A refusal has to leave no trace: the entry ran once, a returned record got its effClose, and
// later calls on the host reach nobody.
TEST_P(PluginWndRefuses, ClosesTheRecordReleasesTheLibraryAndHoldsNothing)
{
    FixturePlugin plugin(GetParam().fixture);
    CPluginWnd host;
    EXPECT_FALSE(host.LoadPlugin(plugin.path().c_str()));
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_EQ(plugin.Calls(RecordedKind::Entry).size(), 1u);
    // effClose comes alone, without the effMainsChanged that the unloading of an accepted plug-in
    // sends first. A null record gives nothing to dispatch to, so there the list is empty.
    const std::vector<int> expected =
        GetParam().getsClose ? Opcodes({vst2::effClose}) : std::vector<int>{};
    EXPECT_EQ(plugin.DispatchedOpcodes(), expected);
    // Nothing is sent afterwards either.
    EXPECT_FALSE(host.Resume(1024, 44100.0f));
    host.UnloadPlugin();
    EXPECT_EQ(plugin.DispatchedOpcodes(), expected);
    // dlopen counts its references. The library goes away with the fixture's own handle only if
    // the host has given up the one it took.
    EXPECT_TRUE(plugin.ReleaseAndCheckUnloaded()) << "the host still holds " << GetParam().fixture;
}

// Each record falls short in one respect: flags 1 has the editor but not replacing, flags 16 the
// reverse, and the third sets the flags without supplying the function. Both flags and the
// function are needed to be accepted.
INSTANTIATE_TEST_SUITE_P(
    RecordsThatCannotServe, PluginWndRefuses,
    ::testing::Values(RefusedCase{"fixture-flags-editor-only", true},     // flags 1
                      RefusedCase{"fixture-flags-replacing-only", true},  // flags 16
                      RefusedCase{"fixture-no-process", true},  // claims replacing, gives none
                      RefusedCase{"fixture-null-effect", false}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in a parameter's name, so
        // "fixture-no-process" becomes "no_process".
        std::string name = info.param.fixture;
        name.erase(0, std::string("fixture-").size());
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

TEST(PluginWnd, RefusesPathsItWouldHaveToSearchAndLibrariesWithoutAnEntryPoint)
{
    CPluginWnd host;
    EXPECT_FALSE(host.LoadPlugin(nullptr));
    EXPECT_FALSE(host.LoadPlugin("fixture-recorder.so"));  // no '/': would use the search path
    EXPECT_FALSE(host.LoadPlugin("/nonexistent/tuner.so"));
    // dlsym on a library's handle also searches the libraries it depends on. An entry point found
    // there belongs to another library and must not count.
    EXPECT_FALSE(host.LoadPlugin(hosttest::FixturePath("fixture-entry-in-dependency").c_str()));
    EXPECT_FALSE(host.IsLoaded());
}

TEST(PluginWnd, ResumeSendsRateBlockSizeAndMainsOnOnceAndProcessWaitsForIt)
{
    FixturePlugin plugin("fixture-recorder");
    CPluginWnd host;
    EXPECT_FALSE(host.Resume(1024, 44100.0f));  // nothing loaded
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    const int16_t frames[2] = {100, 100};
    // Before Resume a block is dropped without a word: the fixture sees no process call at all.
    host.Process(1, frames);
    EXPECT_TRUE(plugin.Calls(RecordedKind::Process).empty());

    ASSERT_TRUE(host.Resume(1024, 44100.0f));
    EXPECT_TRUE(host.IsResumed());
    const auto calls = plugin.Calls(RecordedKind::Dispatch);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, vst2::effSetSampleRate);
    EXPECT_EQ(calls[0].opt, 44100.0f);
    EXPECT_EQ(calls[1].opcode, vst2::effSetBlockSize);
    EXPECT_EQ(calls[1].value, 1024);
    EXPECT_EQ(calls[2].opcode, vst2::effMainsChanged);
    EXPECT_EQ(calls[2].value, 1);

    // The other block size and rate show that the arguments are ignored while the plug-in is on;
    // it has to be switched off before new ones can take effect.
    EXPECT_TRUE(host.Resume(512, 48000.0f));  // already resumed: nothing is sent
    EXPECT_EQ(plugin.Calls(RecordedKind::Dispatch).size(), 3u);
}

// Missing inputs or missing outputs do not stop loading or the editor, only the audio side.
TEST(PluginWnd, PluginWithoutInputsShowsItsEditorButNeverResumes)
{
    for (const char* name : {"fixture-no-inputs", "fixture-no-outputs"}) {
        SCOPED_TRACE(name);
        FixturePlugin plugin(name);
        FakeParent parent(plugin);
        CPluginWnd host;
        ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
        EXPECT_TRUE(host.OpenEditor(parent, 13, 40));
        EXPECT_FALSE(host.Resume(1024, 44100.0f));
        EXPECT_FALSE(host.Resume(1024, 44100.0f));  // tried again from the start, same answer
        const int16_t frames[2] = {1, 1};
        host.Process(1, frames);
        EXPECT_TRUE(plugin.Calls(RecordedKind::Process).empty());
        // No rate, block size or mains call is in the list, so Resume must decide against the
        // plug-in before it sends anything.
        EXPECT_EQ(plugin.DispatchedOpcodes(), Opcodes({vst2::effEditGetRect, vst2::effEditOpen}));
    }
}

// mono is the expected (left + right) * (1 / 32767), the sum not halved.
struct ConversionCase {
    int16_t left;
    int16_t right;
    float mono;
};

TEST(PluginWnd, ProcessMixesSixteenBitStereoToOneUnhalvedMonoBlockForEveryChannel)
{
    // 32767 + 32767 = 65534 gives 2.0, a sum that would not fit in 16 bits. -65536 / 32767 lies
    // just beyond -2 and is not clipped, opposite samples cancel to 0, and 16384 - 8192 leaves
    // 8192 to scale.
    const std::vector<ConversionCase> cases = {
        {32767, 32767, 2.0f}, {-32768, -32768, -2.00006103515625f},
        {32767, 0, 1.0f},     {-1, 1, 0.0f},
        {0, 0, 0.0f},         {16384, -8192, static_cast<float>(8192) * (1.0f / 32767.0f)},
    };
    FixturePlugin plugin("fixture-recorder");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    ASSERT_TRUE(host.Resume(1024, 44100.0f));
    std::vector<int16_t> frames;
    for (const ConversionCase& c : cases) {
        frames.push_back(c.left);
        frames.push_back(c.right);
    }
    host.Process(static_cast<int>(cases.size()), frames.data());

    const auto processed = plugin.Calls(RecordedKind::Process);
    ASSERT_EQ(processed.size(), 1u);
    EXPECT_EQ(processed[0].frames, static_cast<int>(cases.size()));
    EXPECT_EQ(processed[0].inputsShared, 1) << "both inputs get the same mono block";
    EXPECT_EQ(processed[0].outputsShared, 1) << "both outputs write into one scratch block";
    const std::vector<float> samples = plugin.Samples();
    ASSERT_EQ(samples.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Compared exactly, without a tolerance. The expected value multiplies by 1.0f / 32767.0f,
        // and a conversion that divides instead could differ in the last bit.
        EXPECT_EQ(samples[i], cases[i].mono)
            << "frame (" << cases[i].left << ", " << cases[i].right << ")";
    }
}

TEST(PluginWnd, ProcessHandsOverAnEmptyBlockAndSplitsOneLargerThanTheBlockSize)
{
    FixturePlugin plugin("fixture-recorder");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    // A block size of 4 makes ten frames too many for one call.
    ASSERT_TRUE(host.Resume(4, 44100.0f));
    // Zero frames may come with a null pointer, and the plug-in still gets a process call for
    // them.
    host.Process(0, nullptr);
    std::vector<int16_t> frames;
    for (int16_t i = 0; i < 10; ++i) {
        frames.push_back(static_cast<int16_t>(i * 100));
        frames.push_back(0);
    }
    host.Process(10, frames.data());

    std::vector<int> sizes;
    for (const auto& call : plugin.Calls(RecordedKind::Process)) {
        sizes.push_back(call.frames);
    }
    // The empty block comes first, then ten frames as 4 + 4 + 2: the rest goes out as a short
    // block, neither padded nor held back for the next call.
    EXPECT_EQ(sizes, (std::vector<int>{0, 4, 4, 2}));
    const std::vector<float> samples = plugin.Samples();
    ASSERT_EQ(samples.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Frame i carries i * 100, so a frame lost, repeated or out of order at a split would show
        // up here.
        EXPECT_EQ(samples[i], static_cast<float>(i * 100) * (1.0f / 32767.0f));
    }
}

// The rectangle in the order the fixture takes it, top before left, and the size expected from it.
// With present false the plug-in offers no rectangle.
struct RectCase {
    int top, left, bottom, right;
    bool present;
    int width, height;
};

TEST(PluginWnd, EditorSizeComesFromTheRectangleOrDefaultsToOneHundred)
{
    CPluginWnd empty;
    EXPECT_EQ(empty.GetEditorSize().widthPx, 100);
    EXPECT_EQ(empty.GetEditorSize().heightPx, 100);

    // Size is right - left by bottom - top: {10, 20, 130, 420} gives 420 - 20 = 400 by 130 - 10 =
    // 120, and {-5, -7, 5, 7} gives 14 by 10. The last row has usable numbers but is not offered,
    // so the default applies.
    const RectCase cases[] = {
        {0, 0, 120, 400, true, 400, 120},   {0, 0, 113, 240, true, 240, 113},
        {10, 20, 130, 420, true, 400, 120}, {-5, -7, 5, 7, true, 14, 10},
        {0, 0, 120, 400, false, 100, 100},
    };
    FixturePlugin plugin("fixture-recorder");
    auto setRect = plugin.Symbol<fixture::SetRectFn>("recorder_set_rect");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    for (const RectCase& c : cases) {
        // The rectangle changes under one loaded host, so GetEditorSize has to ask the plug-in
        // each time and may not keep an earlier answer.
        setRect(c.top, c.left, c.bottom, c.right, c.present ? 1 : 0);
        const host::EditorSize size = host.GetEditorSize();
        EXPECT_EQ(size.widthPx, c.width)
            << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        EXPECT_EQ(size.heightPx, c.height)
            << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    }
}

TEST(PluginWnd, OpenEditorMakesAWindowOfTheEditorsSizeAndHandsItsHandleOver)
{
    FixturePlugin plugin("fixture-recorder");
    plugin.Symbol<fixture::SetRectFn>("recorder_set_rect")(0, 0, 120, 400, 1);
    FakeParent parent(plugin);
    CPluginWnd host;
    EXPECT_FALSE(host.OpenEditor(parent, 13, 40));  // nothing loaded
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    ASSERT_TRUE(host.OpenEditor(parent, 13, 40));
    EXPECT_TRUE(host.IsEditorOpen());
    EXPECT_EQ(parent.log.created, 1);
    EXPECT_EQ(parent.log.x, 13);
    EXPECT_EQ(parent.log.y, 40);
    EXPECT_EQ(parent.log.width, 400);
    EXPECT_EQ(parent.log.height, 120);
    const auto calls = plugin.Calls(RecordedKind::Dispatch);
    // The rectangle is asked for first because the window is made in that size; effEditOpen can
    // only follow, since it carries the window's handle.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opcode, vst2::effEditGetRect);
    EXPECT_EQ(calls[1].opcode, vst2::effEditOpen);
    EXPECT_EQ(calls[1].ptr, reinterpret_cast<intptr_t>(kFakeWindowHandle));

    EXPECT_TRUE(host.OpenEditor(parent, 0, 0));  // already open: nothing new
    EXPECT_EQ(parent.log.created, 1);
    EXPECT_EQ(plugin.Calls(RecordedKind::Dispatch).size(), 2u);

    host.IdleEditor();
    EXPECT_EQ(plugin.DispatchedOpcodes().back(), vst2::effEditIdle);
}

TEST(PluginWnd, AWindowThatCannotBeMadeLeavesThePluginLoadedAndUntold)
{
    FixturePlugin plugin("fixture-recorder");
    FakeParent parent(plugin);
    parent.refuse = true;
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    EXPECT_FALSE(host.OpenEditor(parent, 13, 40));
    EXPECT_TRUE(host.IsLoaded());
    EXPECT_FALSE(host.IsEditorOpen());
    host.IdleEditor();  // no editor, no idle
    // The size was already asked for when the window failed. effEditOpen must not follow, for
    // there is no handle to give, and neither may an idle call.
    EXPECT_EQ(plugin.DispatchedOpcodes(), Opcodes({vst2::effEditGetRect}));
}

TEST(PluginWnd, UnloadClosesTheEditorBeforeItsWindowGoesThenSwitchesOffAndCloses)
{
    FixturePlugin plugin("fixture-recorder");
    FakeParent parent(plugin);
    {
        CPluginWnd host;
        ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
        ASSERT_TRUE(host.OpenEditor(parent, 13, 40));
        ASSERT_TRUE(host.Resume(1024, 44100.0f));
        host.UnloadPlugin();
        EXPECT_FALSE(host.IsLoaded());
        EXPECT_FALSE(host.IsResumed());
        EXPECT_FALSE(host.IsEditorOpen());
        host.UnloadPlugin();  // a second unload does nothing
    }
    // This list covers both calls of UnloadPlugin and the destructor at the end of the scope:
    // eight messages, with nothing sent twice by the later two.
    EXPECT_EQ(plugin.DispatchedOpcodes(),
              Opcodes({vst2::effEditGetRect, vst2::effEditOpen, vst2::effSetSampleRate,
                       vst2::effSetBlockSize, vst2::effMainsChanged, vst2::effEditClose,
                       vst2::effMainsChanged, vst2::effClose}));
    EXPECT_EQ(parent.log.destroyed, 1);
    // The window was destroyed right after effEditClose and before mains off, so the plug-in could
    // still take down its own content in a living window.
    EXPECT_EQ(parent.log.opcodesWhenDestroyed.back(), vst2::effEditClose);
    const auto calls = plugin.Calls(RecordedKind::Dispatch);
    EXPECT_EQ(calls[calls.size() - 2].value, 0) << "mains off";
    EXPECT_TRUE(plugin.ReleaseAndCheckUnloaded());
}

TEST(PluginWnd, UnloadOfANeverResumedPluginStillSwitchesItOffAndTheDestructorUnloads)
{
    FixturePlugin plugin("fixture-recorder");
    {
        CPluginWnd host;
        ASSERT_TRUE(host.LoadPlugin(plugin.path().c_str()));
    }
    // Mains off is sent even though mains on never was. effEditClose is missing because no editor
    // was open.
    EXPECT_EQ(plugin.DispatchedOpcodes(), Opcodes({vst2::effMainsChanged, vst2::effClose}));
    EXPECT_TRUE(plugin.ReleaseAndCheckUnloaded());
}

TEST(PluginWnd, LoadingAgainReleasesThePluginLoadedBefore)
{
    FixturePlugin first("fixture-recorder");
    FixturePlugin second("fixture-main-only");
    CPluginWnd host;
    ASSERT_TRUE(host.LoadPlugin(first.path().c_str()));
    ASSERT_TRUE(host.LoadPlugin(second.path().c_str()));
    // The host is still alive and now holds the second plug-in, so it is the new load that closed
    // and released the first one.
    EXPECT_EQ(first.DispatchedOpcodes(), Opcodes({vst2::effMainsChanged, vst2::effClose}));
    EXPECT_TRUE(first.ReleaseAndCheckUnloaded());
}

}  // namespace
