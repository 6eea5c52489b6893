// tunerhost as a whole, under a private Xvfb, with ALSA devices of the tests'
// own configuration and, in place of tuner.so, the recorder fixture, which
// logs every call of the run and opens a real (solid magenta) X11 editor.
// One test runs the real tuner.so once it is built.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "vst2/AEffect.hpp"
#include "tests/host/fixtures/RecorderPlugin.hpp"
#include "tests/host/support/FixturePlugin.hpp"
#include "tests/host/support/X11TestClient.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/FifoFeeder.hpp"
#include "tests/support/PipeWireSession.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/support/XvfbServer.hpp"

namespace {

using hosttest::X11TestClient;
using testsupport::AlsaConfig;
using testsupport::ChildProcess;
using testsupport::TempDir;
using testsupport::WaitUntil;
using Clock = std::chrono::steady_clock;

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// xdotool, for input that has to come from the X server's own input path
// (XTEST): keys into the focused window, clicks at a screen position.
int RunXdotool(const std::string& display, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess xdotool(argv, {{"DISPLAY", display}}, "/dev/null", "/dev/null");
    int status = -1;
    return xdotool.Wait(std::chrono::seconds(20), status) ? status : -1;
}

constexpr int kEditorWidth = 240;
constexpr int kEditorHeight = 113;
constexpr int kPreciseEditorWidth = 440;
constexpr int kPreciseEditorHeight = 220;
constexpr uint32_t kMagenta = 0xff00ff;

struct LoggedCall {
    int kind;
    int opcode;
    long value;
    double opt;
    int frames;
    bool onEntryThread;
    long answer;
    long long timeMs;  // CLOCK_MONOTONIC
    float firstSample;
};

std::vector<LoggedCall> ParseLog(const std::string& text)
{
    std::vector<LoggedCall> calls;
    std::istringstream lines(text);
    LoggedCall call{};
    int index = 0;
    int onEntry = 0;
    while (lines >> call.kind >> call.opcode >> index >> call.value >> call.opt >> call.frames >>
           onEntry >> call.answer >> call.timeMs >> call.firstSample) {
        call.onEntryThread = onEntry != 0;
        calls.push_back(call);
    }
    return calls;
}

constexpr int kEntry = static_cast<int>(fixture::RecordedKind::Entry);
constexpr int kDispatch = static_cast<int>(fixture::RecordedKind::Dispatch);
constexpr int kProcess = static_cast<int>(fixture::RecordedKind::Process);
constexpr int kHostAnswer = static_cast<int>(fixture::RecordedKind::HostAnswer);

// The dispatcher opcodes of a run, the editor idles left out.
std::vector<int> ControlOpcodes(const std::vector<LoggedCall>& calls)
{
    std::vector<int> opcodes;
    for (const LoggedCall& call : calls) {
        if (call.kind == kDispatch && call.opcode != vst2::effEditIdle) {
            opcodes.push_back(call.opcode);
        }
    }
    return opcodes;
}

int Count(const std::vector<LoggedCall>& calls, int kind, int opcode = -1)
{
    int count = 0;
    for (const LoggedCall& call : calls) {
        count += (call.kind == kind && (opcode < 0 || call.opcode == opcode)) ? 1 : 0;
    }
    return count;
}

// The sanitizer options of this test run with one more.
std::string WithOption(const char* variable, const std::string& option)
{
    const char* current = std::getenv(variable);
    return current != nullptr && *current != '\0' ? std::string(current) + ":" + option : option;
}

// Pixels of the editor at `editor` in shot, within the editor-relative box
// [left, right) x [top, bottom), for which predicate holds.
template <typename Predicate>
int CountInEditor(const X11TestClient::Image& shot, const X11TestClient::Rect& editor, int left,
                  int top, int right, int bottom, Predicate predicate)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += predicate(shot.at(editor.x + x, editor.y + y)) ? 1 : 0;
        }
    }
    return count;
}

// The real editor's needle: 3 pixels wide, from y = 36 to 77, pure green
// while in tune and pure red otherwise.
bool IsNeedlePixel(uint32_t pixel)
{
    return pixel == 0x00ff00 || pixel == 0xff0000;
}

// processReplacing on the capture thread between the resume and the
// editor's close, everything else on the GTK thread; idles before the close.
void ExpectEachOnItsThread(const std::vector<LoggedCall>& calls, size_t resumedAt, size_t closedAt)
{
    int processed = 0, idles = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const LoggedCall& call = calls[i];
        if (call.kind == kProcess) {
            ++processed;
            EXPECT_EQ(call.frames, 1024);
            EXPECT_FALSE(call.onEntryThread) << "processReplacing runs on the capture thread";
            EXPECT_GT(i, resumedAt);
            EXPECT_LT(i, closedAt);
        }
        if (call.kind == kDispatch && call.opcode == vst2::effEditIdle) {
            ++idles;
            EXPECT_TRUE(call.onEntryThread) << "the editor idles on the GTK thread";
            EXPECT_LT(i, closedAt);
        }
        if (call.kind == kDispatch && call.opcode != vst2::effEditIdle) {
            EXPECT_TRUE(call.onEntryThread) << "opcode " << call.opcode;
        }
    }
    // Counts far below the 43 blocks and 10 idles of each second: the run
    // merely has to have recorded and idled.
    EXPECT_GE(processed, 10);
    EXPECT_GE(idles, 3);
}

// The processReplacing calls logged strictly between fromMs and toMs.
int ProcessedBetween(const std::vector<LoggedCall>& calls, long long fromMs, long long toMs)
{
    int count = 0;
    for (const LoggedCall& call : calls) {
        count += (call.kind == kProcess && call.timeMs > fromMs && call.timeMs < toMs) ? 1 : 0;
    }
    return count;
}

// The control calls of a run that resumes the plug-in once and is closed:
// editor size (twice), open, the three of the resume, then the shutdown.
const std::vector<int> kOneResumeThenClose = {
    vst2::effEditGetRect,   vst2::effEditGetRect,  vst2::effEditOpen,
    vst2::effSetSampleRate, vst2::effSetBlockSize, vst2::effMainsChanged,
    vst2::effEditClose,     vst2::effMainsChanged, vst2::effClose};

class TunerHostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A desktop without a scale of its own unless a test gives one.
        unsetenv("GDK_SCALE");
        ASSERT_TRUE(m_xvfb.Start(24, m_screenScale));
        m_x = std::make_unique<X11TestClient>(m_xvfb.display());
        ASSERT_TRUE(m_x->isOpen()) << "Cannot connect to " << m_xvfb.display();
    }

    // tunerhost in a directory of its own, with plugin beside it as tuner.so
    // (none when plugin is empty).
    std::string Install(const std::string& plugin)
    {
        const std::string app = m_dir.file("app");
        std::filesystem::create_directory(app);
        testsupport::CopyFile(TONEWISE_TUNERHOST, app + "/tunerhost", true);
        if (!plugin.empty()) {
            testsupport::CopyFile(plugin, app + "/tuner.so", false);
        }
        return app + "/tunerhost";
    }

    std::unique_ptr<ChildProcess> Start(const std::string& program, const AlsaConfig& config,
                                        std::map<std::string, std::string> env = {})
    {
        env.insert({
            {"DISPLAY", m_xvfb.display()},
            {"ALSA_CONFIG_PATH", config.Write()},
            {"TONEWISE_RECORDER_LOG", log()},
            {"TONEWISE_RECORDER_DRAW", "1"},
            {"TONEWISE_RECORDER_PROGRESS", progressPath()},
            {"NO_AT_BRIDGE", "1"},
            {"GTK_THEME", "Adwaita"},
            // GTK, fontconfig and friends keep caches to the end and
            // synchronise their own threads out of ThreadSanitizer's
            // sight: not ours to judge.
            {"LSAN_OPTIONS",
             WithOption("LSAN_OPTIONS", "suppressions=" TONEWISE_LSAN_SUPPRESSIONS)},
            {"TSAN_OPTIONS",
             WithOption("TSAN_OPTIONS", "suppressions=" TONEWISE_TSAN_SUPPRESSIONS)},
        });
        return std::make_unique<ChildProcess>(std::vector<std::string>{program}, env,
                                              m_dir.file("stdout.txt"), stderrPath());
    }

    unsigned long WaitForWindow(const std::string& title)
    {
        unsigned long window = 0;
        EXPECT_TRUE(WaitUntil([&] {
            const auto windows = m_x->TopLevels(title);
            window = windows.empty() ? 0 : windows.front();
            return window != 0;
        })) << "no window \""
            << title << "\" appeared; stderr: " << stderrText();
        return window;
    }

    // Gives window the focus (no window manager does here) and types key;
    // xdotool's exit status.
    int PressKey(const std::string& windowId, const std::string& key)
    {
        return RunXdotool(m_xvfb.display(), {"windowfocus", "--sync", windowId, "key", key});
    }
    int PressKey(unsigned long window, const std::string& key)
    {
        return PressKey(std::to_string(window), key);
    }

    // Waits for tunerhost's message box, closes it and lets the dialog go on.
    void CloseMessageBox()
    {
        const unsigned long box = WaitForWindow("tunerhost");
        ASSERT_NE(box, 0u) << "no message box";
        m_x->RequestClose(box);
        const Progress closed = ReadProgress();
        ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));
        // The dialog's loop runs on: its timer idles the editor again.
        ASSERT_TRUE(WaitForProgress(closed, 0, 2));
    }

    // Closes window as a window manager would and waits for the program to end.
    int CloseAndWait(ChildProcess& program, unsigned long window)
    {
        const auto asked = Clock::now();
        m_x->RequestClose(window);
        int status = -1;
        EXPECT_TRUE(program.Wait(std::chrono::seconds(20), status)) << "tunerhost did not end";
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        RecordProperty("ShutdownMs", static_cast<int>(tookMs));
        std::printf("tunerhost ended %lld ms after the close request\n",
                    static_cast<long long>(tookMs));
        return status;
    }

    // The usual run: one device playing a 440 Hz recording at real-time pace.
    std::unique_ptr<ChildProcess> StartWithOneDevice(const std::string& plugin)
    {
        testsupport::WriteRaw(m_dir.file("a440.raw"), testsupport::SineFrames(440.0, 0.5, 44100));
        m_feeder =
            std::make_unique<testsupport::FifoFeeder>(m_dir, "fifo", m_dir.file("a440.raw"), true);
        AlsaConfig config(m_dir);
        config.FileDevice("guitar", "Guitar input", m_feeder->fifo());
        return Start(Install(plugin), config);
    }

    std::string log() const { return m_dir.file("recorder.log"); }
    std::string progressPath() const { return m_dir.file("recorder.progress"); }

    // What the fixture has done so far in the run, as of its last idle.
    struct Progress {
        int processed = 0;  // processReplacing calls
        int idles = 0;
        float lastSample = 0.0f;  // the last block's first sample
    };
    Progress ReadProgress() const
    {
        Progress progress;
        std::istringstream line(testsupport::ReadFile(progressPath()));
        line >> progress.processed >> progress.idles >> progress.lastSample;
        return progress;
    }
    // Waits until the run has processed blocks more blocks and idled the
    // editor idles more times than it had at since.
    bool WaitForProgress(const Progress& since, int blocks, int idles)
    {
        return WaitUntil([&] {
            const Progress now = ReadProgress();
            return now.processed >= since.processed + blocks && now.idles >= since.idles + idles;
        });
    }
    // Waits until blocks more blocks with sample first came after since.
    bool WaitForBlocksOf(float sample, const Progress& since, int blocks)
    {
        return WaitUntil([&] {
            const Progress now = ReadProgress();
            return now.lastSample == sample && now.processed >= since.processed + blocks;
        });
    }
    std::string stderrPath() const { return m_dir.file("stderr.txt"); }
    std::string stderrText() const { return testsupport::ReadFile(stderrPath()); }
    std::vector<LoggedCall> Calls() const { return ParseLog(testsupport::ReadFile(log())); }

    std::string FixturePluginPath() const { return hosttest::FixturePath("fixture-recorder"); }

    TempDir m_dir;
    testsupport::XvfbServer m_xvfb;
    std::unique_ptr<X11TestClient> m_x;
    std::unique_ptr<testsupport::FifoFeeder> m_feeder;
    // The screen is this many times 640 x 480: room for a dialog at that scale.
    int m_screenScale = 1;
};

TEST_F(TunerHostProgram, WithOneDeviceItRecordsAtOnceShowsTheEditorAndShutsDownInOrder)
{
    testsupport::WriteRaw(m_dir.file("a440.raw"), testsupport::SineFrames(440.0, 0.5, 44100));
    testsupport::FifoFeeder feeder(m_dir, "fifo", m_dir.file("a440.raw"), true);
    AlsaConfig config(m_dir);
    config.FileDevice("guitar", "Guitar input", feeder.fifo());
    auto program = Start(Install(FixturePluginPath()), config);

    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    X11TestClient::Rect editor;
    // The plug-in's own window, opened in the handed-over X11 window, shows
    // (the window is looked up each time: it moves into place when the
    // dialog is first laid out).
    ASSERT_TRUE(WaitUntil([&] {
        if (!m_x->FindDescendant(window, kEditorWidth, kEditorHeight, editor)) {
            return false;
        }
        const X11TestClient::Image shot = m_x->Screenshot();
        return shot.at(editor.x + 1, editor.y + 1) == kMagenta &&
               shot.at(editor.x + kEditorWidth - 2, editor.y + kEditorHeight - 2) == kMagenta;
    })) << "the editor does not show at ("
        << editor.x << ", " << editor.y << ")";
    // Let it record and idle for a while.
    ASSERT_TRUE(WaitForProgress(Progress{}, 10, 3)) << stderrText();
    ASSERT_TRUE(program->running()) << stderrText();

    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
    const std::vector<LoggedCall> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, kEntry);
    EXPECT_EQ(calls[1].kind, kHostAnswer);
    EXPECT_EQ(calls[1].opcode, vst2::audioMasterVersion);
    EXPECT_EQ(calls[1].answer, 2400);
    EXPECT_EQ(ControlOpcodes(calls), kOneResumeThenClose);

    size_t resumedAt = 0, closedAt = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const LoggedCall& call = calls[i];
        if (call.kind == kDispatch && call.opcode == vst2::effSetSampleRate) {
            EXPECT_EQ(call.opt, 44100.0);
        }
        if (call.kind == kDispatch && call.opcode == vst2::effSetBlockSize) {
            EXPECT_EQ(call.value, 1024);
        }
        if (call.kind == kDispatch && call.opcode == vst2::effMainsChanged && call.value == 1) {
            resumedAt = i;
        }
        if (call.kind == kDispatch && call.opcode == vst2::effEditClose) {
            closedAt = i;
        }
    }
    ExpectEachOnItsThread(calls, resumedAt, closedAt);
}

TEST_F(TunerHostProgram, WithoutCaptureDevicesItSaysSoAfterOpeningTheEditorAndEnds)
{
    AlsaConfig config(m_dir);  // the stock configuration: only "null"
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(m_x->TopLevels("Tonewise").empty()) << "the dialog never shows";
    EXPECT_EQ(CloseAndWait(*program, box), 0);
    EXPECT_NE(stderrText().find("tunerhost: No audio input devices available\n"), std::string::npos)
        << stderrText();
    const std::vector<int> expected = {vst2::effEditGetRect,  vst2::effEditGetRect,
                                       vst2::effEditOpen,     vst2::effEditClose,
                                       vst2::effMainsChanged, vst2::effClose};
    EXPECT_EQ(ControlOpcodes(Calls()), expected);
    EXPECT_EQ(Count(Calls(), kProcess), 0);
}

TEST_F(TunerHostProgram, WithoutTunerSoBesideItItCannotLoadTheModule)
{
    AlsaConfig config(m_dir);
    auto program = Start(Install(""), config);
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u);
    EXPECT_EQ(CloseAndWait(*program, box), 0);
    EXPECT_NE(stderrText().find("tunerhost: Could not load tuner module\n"), std::string::npos)
        << stderrText();
}

TEST_F(TunerHostProgram, WhenEveryDeviceRefusesTheFormatNothingRecordsButTheEditorIdles)
{
    AlsaConfig config(m_dir);
    config
        .Raw("pcm.alawonly {\n type alaw\n slave { pcm null format S16_LE }\n"
             " hint { show on description \"A-law only\" }\n}")
        .TestDevice("rate48k", "48 kHz only", "rate 48000");
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForProgress(Progress{}, 0, 3));
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
    const std::vector<LoggedCall> calls = Calls();
    const std::vector<int> expected = {vst2::effEditGetRect,  vst2::effEditGetRect,
                                       vst2::effEditOpen,     vst2::effEditClose,
                                       vst2::effMainsChanged, vst2::effClose};
    EXPECT_EQ(ControlOpcodes(calls), expected);
    EXPECT_EQ(Count(calls, kProcess), 0);
    EXPECT_GE(Count(calls, kDispatch, vst2::effEditIdle), 3);
}

TEST_F(TunerHostProgram, ADeviceThatFailsWhileRecordingIsNamedInAnErrorBoxAndTheDialogCarriesOn)
{
    AlsaConfig config(m_dir);
    config.TestDevice("failing", "Failing input", "fail_after 5");  // periods of two blocks
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u);
    EXPECT_NE(stderrText().find("tunerhost: Audio device \"Failing input\" stopped working: the "
                                "device was disconnected\n"),
              std::string::npos)
        << stderrText();
    const Progress boxClosed = ReadProgress();
    m_x->RequestClose(box);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));
    ASSERT_TRUE(WaitForProgress(boxClosed, 0, 2)) << "the dialog's timer stopped";
    ASSERT_TRUE(program->running()) << "the dialog goes on after the box";
    EXPECT_EQ(m_x->TopLevels("Tonewise").size(), 1u);

    // The box now offers "-- Audio select --" and the device: pick it again.
    ASSERT_EQ(PressKey(std::to_string(window), "Down"), 0);
    const unsigned long secondBox = WaitForWindow("tunerhost");
    ASSERT_NE(secondBox, 0u) << "the device picked again fails again";
    m_x->RequestClose(secondBox);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));

    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
    const std::vector<LoggedCall> calls = Calls();
    EXPECT_GE(Count(calls, kProcess), 2);
    EXPECT_LE(Count(calls, kProcess), 20);
    // Each failure switches the plug-in off, each pick switches it on again.
    const std::vector<int> expected = {
        vst2::effEditGetRect,  vst2::effEditGetRect,  vst2::effEditOpen,     vst2::effSetSampleRate,
        vst2::effSetBlockSize, vst2::effMainsChanged, vst2::effMainsChanged, vst2::effSetSampleRate,
        vst2::effSetBlockSize, vst2::effMainsChanged, vst2::effMainsChanged, vst2::effEditClose,
        vst2::effMainsChanged, vst2::effClose};
    EXPECT_EQ(ControlOpcodes(calls), expected);
}

class TunerHostKeys : public TunerHostProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(TunerHostKeys, EndTheDialogInTheSameOrderAsTheCloseButton)
{
    auto program = StartWithOneDevice(FixturePluginPath());
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForProgress(Progress{}, 1, 1)) << "the dialog does not run";
    // No window manager gives the focus here: xdotool does, then types.
    EXPECT_EQ(PressKey(std::to_string(window), GetParam()), 0);
    int status = -1;
    ASSERT_TRUE(program->Wait(std::chrono::seconds(20), status))
        << GetParam() << " did not end tunerhost";
    EXPECT_EQ(status, 0);
    const std::vector<int> opcodes = ControlOpcodes(Calls());
    ASSERT_GE(opcodes.size(), 3u);
    EXPECT_EQ(std::vector<int>(opcodes.end() - 3, opcodes.end()),
              (std::vector<int>{vst2::effEditClose, vst2::effMainsChanged, vst2::effClose}));
}

INSTANTIATE_TEST_SUITE_P(EnterAndEscape, TunerHostKeys,
                         ::testing::Values("Escape", "Return", "KP_Enter"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(TunerHostProgram, TheAboutBoxOpensFromTheContextMenuAndTheTunerWorksOnBehindIt)
{
    auto program = StartWithOneDevice(FixturePluginPath());
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    // The fixture's magenta editor shows once the dialog is laid out.
    X11TestClient::Rect editor;
    ASSERT_TRUE(WaitUntil([&] {
        return m_x->FindDescendant(window, kEditorWidth, kEditorHeight, editor) &&
               m_x->Screenshot().at(editor.x + 1, editor.y + 1) == kMagenta;
    }));
    // A right click beside the combo box, then, once the menu shows (a
    // window of the program's name), its last entry.
    EXPECT_EQ(RunXdotool(m_xvfb.display(), {"mousemove", std::to_string(editor.x + 2),
                                            std::to_string(editor.y - 45), "click", "3"}),
              0);
    ASSERT_NE(WaitForWindow("tunerhost"), 0u) << "no context menu";
    EXPECT_EQ(RunXdotool(m_xvfb.display(), {"key", "Up", "Return"}), 0);
    const unsigned long about = WaitForWindow("About Tuner");
    ASSERT_NE(about, 0u);
    const long long openedMs = MonotonicMs();
    EXPECT_TRUE(WaitForProgress(ReadProgress(), 6, 3))
        << "no capture and no idles while the About box is open";
    const long long checkedMs = MonotonicMs();
    ASSERT_EQ(m_x->TopLevels("About Tuner").size(), 1u);
    m_x->RequestClose(about);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("About Tuner").empty(); }));
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();

    int processedMeanwhile = 0, idledMeanwhile = 0;
    for (const LoggedCall& call : Calls()) {
        if (call.timeMs < openedMs || call.timeMs > checkedMs) {
            continue;
        }
        processedMeanwhile += call.kind == kProcess ? 1 : 0;
        idledMeanwhile += (call.kind == kDispatch && call.opcode == vst2::effEditIdle) ? 1 : 0;
    }
    EXPECT_GE(processedMeanwhile, 5) << "capture goes on while the About box is open";
    EXPECT_GE(idledMeanwhile, 2) << "the editor is idled while the About box is open";
}

// A desktop's scale, and how the desktop states it.
struct DesktopScale {
    int scale;
    const char* gdkScale;  // GDK_SCALE, or null for none
    int xftDpi;            // the X server's Xft.dpi resource, or 0 for none
};

std::string DescribeDesktop(const DesktopScale& desktop)
{
    return desktop.gdkScale != nullptr ? "GdkScale" + std::string(desktop.gdkScale)
           : desktop.xftDpi != 0       ? "XftDpi" + std::to_string(desktop.xftDpi)
                                       : "Unscaled";
}

std::string ScaleName(const ::testing::TestParamInfo<DesktopScale>& info)
{
    return DescribeDesktop(info.param);
}

void PrintTo(const DesktopScale& desktop, std::ostream* out)
{
    *out << DescribeDesktop(desktop);
}

// Sets the X server's resources to one line "Xft.dpi: dpi", as xrdb would;
// dpi 0 removes them.
bool SetXftDpi(const std::string& displayName, int dpi)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    const Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (dpi == 0) {
        XDeleteProperty(display, DefaultRootWindow(display), resources);
    } else {
        const std::string database = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        XChangeProperty(display, DefaultRootWindow(display), resources, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(database.data()),
                        static_cast<int>(database.size()));
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// The real plug-in: a 440 Hz recording puts the green needle at the centre of
// its scale and text on both lines. At a desktop scale of 2, stated by
// GDK_SCALE or by Xft.dpi, the dialog, its fonts and the editor are all at
// scale 2: the editor's window is twice the size in every direction, and so
// is every coordinate below.
class TunerHostProgramAtScale : public TunerHostProgram,
                                public ::testing::WithParamInterface<DesktopScale> {
protected:
    TunerHostProgramAtScale() { m_screenScale = GetParam().scale; }
};

TEST_P(TunerHostProgramAtScale, TheRealTunerShowsAGreenNeedleNearTheCentreFor440Hz)
{
    const DesktopScale desktop = GetParam();
    const int k = desktop.scale;
    std::map<std::string, std::string> env;
    if (desktop.gdkScale != nullptr) {
        env["GDK_SCALE"] = desktop.gdkScale;
    }
    if (desktop.xftDpi != 0) {
        ASSERT_TRUE(SetXftDpi(m_xvfb.display(), desktop.xftDpi));
    }
    const std::string realPlugin = TONEWISE_REAL_PLUGIN;
    if (realPlugin.empty()) {
        GTEST_SKIP() << "tuner.so is not part of this build";
    }
    testsupport::WriteRaw(m_dir.file("a440.raw"), testsupport::SineFrames(440.0, 0.5, 44100));
    testsupport::FifoFeeder feeder(m_dir, "fifo", m_dir.file("a440.raw"), true);
    AlsaConfig config(m_dir);
    config.FileDevice("guitar", "Guitar input", feeder.fifo());
    auto program = Start(Install(realPlugin), config, env);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    X11TestClient::Rect editor;
    X11TestClient::Image shot;
    auto countIn = [&](int left, int top, int right, int bottom, auto predicate) {
        return CountInEditor(shot, editor, k * left, k * top, k * right, k * bottom, predicate);
    };
    // The needle: 3 pixels wide at x = 120 +- a few cents,
    // from y = 36 to 77, pure green while in tune. A slow machine (a
    // sanitizer) takes a while to the dialog's final place and the first
    // reading, so both are looked for again until they are there.
    bool found = false;
    auto greenNearCentre = [&] {
        return countIn(112, 36, 129, 78, [](uint32_t p) { return p == 0x00ff00; });
    };
    EXPECT_TRUE(WaitUntil([&] {
        found = m_x->FindDescendant(window, k * kEditorWidth, k * kEditorHeight, editor);
        shot = m_x->Screenshot();
        return found && greenNearCentre() >= k * k * 3 * 30;
    })) << "no green needle near the centre";
    ASSERT_TRUE(found) << "no " << k * kEditorWidth << " x " << k * kEditorHeight << " editor";
    // The dialog holds the editor with room around it.
    X11TestClient::Rect whole;
    ASSERT_TRUE(m_x->Geometry(window, whole));
    EXPECT_GT(editor.x, whole.x);
    EXPECT_LT(editor.x + k * kEditorWidth, whole.x + whole.width);
    EXPECT_GT(editor.y, whole.y);
    EXPECT_LT(editor.y + k * kEditorHeight, whole.y + whole.height);
    // Title, combo box and margins take over 100 pixels at scale 1.
    EXPECT_GE(editor.y - whole.y, k * 100) << "the dialog above the editor is not at its scale";
    // The editor's area in the dialog is the editor's size, not larger: the
    // dialog's own background lies right beside and below it, not the area's
    // grey.
    constexpr uint32_t kAreaGrey = 0xc0c0c0;
    EXPECT_NE(shot.at(editor.x + k * kEditorWidth, editor.y + k * 50), kAreaGrey);
    EXPECT_NE(shot.at(editor.x + k * 50, editor.y + k * kEditorHeight), kAreaGrey);
    const int red = countIn(10, 36, 231, 78, [](uint32_t p) { return p == 0xff0000; });
    EXPECT_EQ(red, 0);
    auto whiteish = [](uint32_t p) {
        return (p & 0xff) > 0xc0 && ((p >> 8) & 0xff) > 0xc0 && (p >> 16) > 0xc0;
    };
    EXPECT_GE(countIn(11, 86, 110, 104, whiteish), k * k * 20) << "no text on the frequency line";
    EXPECT_GE(countIn(131, 86, 230, 104, whiteish), k * k * 10) << "no text on the note line";
    // A picture of the whole window for people to look at.
    if (desktop.xftDpi == 0) {
        shot.WritePng(std::string(TONEWISE_BINARY_DIR "/tests/host/tunerhost-440Hz") +
                          (k == 1 ? "" : "@" + std::to_string(k) + "x") + ".png",
                      whole);
    }
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
}

// The menu switches to the precise tuner while the device records on: the
// dialog makes room for its larger editor, which shows the tone in tune.
// Its reference pitch moves the reading: a 440 Hz tone named against A4 =
// 442 Hz is 7.9 cents flat, a red needle 59 pixels left of the centre. And
// its own controls take the mouse.
TEST_F(TunerHostProgram, ThePreciseAnalysisTakesOverWithoutPickingTheDeviceAgain)
{
    if (std::string(TONEWISE_REAL_PLUGIN).empty()) {
        GTEST_SKIP() << "tuner.so is not part of this build";
    }
    auto program = StartWithOneDevice(TONEWISE_REAL_PLUGIN);
    testsupport::CopyFile(TONEWISE_REAL_PRECISE_PLUGIN, m_dir.file("app/tuner-precise.so"), false);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    X11TestClient::Rect editor;
    X11TestClient::Image shot;
    auto count = [&](int left, int top, int right, int bottom, uint32_t colour) {
        return CountInEditor(shot, editor, left, top, right, bottom,
                             [colour](uint32_t p) { return p == colour; });
    };
    auto greenNeedleAtCentre = [&] {
        shot = m_x->Screenshot();
        return m_x->FindDescendant(window, kEditorWidth, kEditorHeight, editor) &&
               count(112, 36, 129, 78, 0x00ff00) >= 3 * 30;
    };
    ASSERT_TRUE(WaitUntil(greenNeedleAtCentre)) << "the standard tuner shows no reading";
    // The precise editor's needle stands at x = 220 from row 41 down.
    auto preciseNeedle = [&](int left, int right, uint32_t colour) {
        shot = m_x->Screenshot();
        return m_x->FindDescendant(window, kPreciseEditorWidth, kPreciseEditorHeight, editor) &&
               count(left, 42, right, 76, colour) >= 3 * 30;
    };

    // The menu's first entry; the combo box keeps its device all along.
    auto openMenu = [&](std::vector<std::string> keys) {
        const int clicked =
            RunXdotool(m_xvfb.display(), {"mousemove", std::to_string(editor.x + 2),
                                          std::to_string(editor.y - 45), "click", "3"});
        if (clicked != 0 || WaitForWindow("tunerhost") == 0) {
            return -1;  // no context menu
        }
        std::vector<std::string> arguments{"key"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        return RunXdotool(m_xvfb.display(), arguments);
    };
    ASSERT_EQ(openMenu({"Down", "Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return preciseNeedle(214, 227, 0x00ff00); }))
        << "the precise tuner's editor shows no reading";
    X11TestClient::Rect standardEditor;
    EXPECT_FALSE(m_x->FindDescendant(window, kEditorWidth, kEditorHeight, standardEditor))
        << "the standard editor is still there";
    // The dialog grew to hold it with as much room right of it and below it
    // as on its left.
    X11TestClient::Rect whole;
    EXPECT_TRUE(WaitUntil([&] {
        const int left = editor.x - whole.x;
        return m_x->Geometry(window, whole) &&
               whole.x + whole.width - (editor.x + kPreciseEditorWidth) >= left &&
               whole.y + whole.height - (editor.y + kPreciseEditorHeight) >= left;
    })) << "the dialog is "
        << whole.width << " x " << whole.height;

    ASSERT_EQ(openMenu({"Down", "Down", "Return"}), 0);
    const unsigned long dialog = WaitForWindow("Reference pitch");
    ASSERT_NE(dialog, 0u) << "no reference pitch dialog";
    ASSERT_EQ(RunXdotool(m_xvfb.display(), {"windowfocus", "--sync", std::to_string(dialog), "key",
                                            "ctrl+a", "type", "442"}),
              0);
    ASSERT_EQ(PressKey(dialog, "Return"), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("Reference pitch").empty(); }));
    // -7.9 cents: 50 pixels for the first 5 cents, 3 for each cent beyond.
    EXPECT_TRUE(WaitUntil([&] {
        return preciseNeedle(154, 167, 0xff0000) && count(214, 42, 227, 76, 0x00ff00) == 0;
    })) << "the reference pitch did not move the reading";

    // The editor's own controls take the mouse: a wheel notch down over the
    // display box steps from "Needle and strobe" to "Needle", which leaves
    // the strobe's place grey.
    auto strobeShown = [&] {
        shot = m_x->Screenshot();
        return count(30, 90, 410, 102, 0xffff00) > 0;
    };
    ASSERT_TRUE(strobeShown()) << "no strobe";
    EXPECT_EQ(RunXdotool(m_xvfb.display(), {"mousemove", std::to_string(editor.x + 300),
                                            std::to_string(editor.y + 203), "click", "5"}),
              0);
    EXPECT_TRUE(WaitUntil([&] { return !strobeShown(); })) << "the display did not change";
    EXPECT_EQ(count(30, 90, 410, 102, 0xc0c0c0), 380 * 12);
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
    // No error box on the way (each also goes to stderr).
    EXPECT_EQ(stderrText().find("tunerhost:"), std::string::npos) << stderrText();
}

INSTANTIATE_TEST_SUITE_P(Scales, TunerHostProgramAtScale,
                         ::testing::Values(DesktopScale{1, nullptr, 0}, DesktopScale{2, "2", 0},
                                           DesktopScale{2, nullptr, 192}),
                         ScaleName);

// The whole dialog on a desktop at scale 1 or 2, with the fixture's editor
// and one device: the window's size and pixels.
struct DialogPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Pixels in which two pictures of the same size differ.
int DifferingPixels(const DialogPicture& a, const DialogPicture& b)
{
    int count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return count;
}

class TunerHostDialogPicture : public TunerHostProgram {
protected:
    TunerHostDialogPicture() { m_screenScale = 2; }

    // Runs tunerhost on the desktop with one device described so (it records
    // at once, the box shows it), gives it the focus (a window without it
    // has a header bar of another colour, and no window manager decides
    // here), and takes the window once it has settled: the editor shows
    // inside it, the window has grown around it, and three pictures in a
    // row are alike.
    DialogPicture Show(const DesktopScale& desktop, const std::string& description)
    {
        DialogPicture picture;
        std::map<std::string, std::string> env;
        if (desktop.gdkScale != nullptr) {
            env["GDK_SCALE"] = desktop.gdkScale;
        }
        EXPECT_TRUE(SetXftDpi(m_xvfb.display(), desktop.xftDpi));
        TempDir runDir;
        AlsaConfig config(runDir);
        config.TestDevice("only", description, "sine_hz 440");
        auto program = Start(Install(FixturePluginPath()), config, env);
        const unsigned long window = WaitForWindow("Tonewise");
        if (window == 0) {
            return picture;
        }
        EXPECT_EQ(RunXdotool(m_xvfb.display(), {"windowfocus", "--sync", std::to_string(window)}),
                  0);
        X11TestClient::Rect editor;
        DialogPicture last;
        int alike = 0;
        const bool settled = WaitUntil([&] {
            X11TestClient::Rect whole;
            if (!m_x->FindDescendant(window, kEditorWidth, kEditorHeight, editor) ||
                !m_x->Geometry(window, whole)) {
                return false;
            }
            const X11TestClient::Image shot = m_x->Screenshot();
            if (shot.at(editor.x + 1, editor.y + 1) != kMagenta ||
                editor.x + editor.width >= whole.x + whole.width ||
                editor.y + editor.height >= whole.y + whole.height) {
                return false;
            }
            DialogPicture now{whole.width, whole.height, {}};
            for (int y = whole.y; y < whole.y + whole.height && y < shot.height; ++y) {
                for (int x = whole.x; x < whole.x + whole.width && x < shot.width; ++x) {
                    now.pixels.push_back(shot.at(x, y));
                }
            }
            const bool same =
                now.width == last.width && now.height == last.height && now.pixels == last.pixels;
            alike = same ? alike + 1 : 0;
            last = std::move(now);
            return alike >= 2;
        });
        EXPECT_TRUE(settled) << DescribeDesktop(desktop) << ": the dialog did not settle";
        picture = last;
        EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
        return picture;
    }
};

// The device box is as wide as its widest row, at every scale: a device
// whose description differs from another's in its last character only looks
// different. At Xft.dpi 192 without GDK_SCALE the dialog is the very one
// GDK_SCALE=2 shows: GTK's font resolution is not scaled twice. (The
// fixture's editor keeps its size in pixels at every scale.)
TEST_F(TunerHostDialogPicture, TheDeviceBoxShowsItsRowWholeAndXftDpi192LooksLikeGdkScale2)
{
    const DesktopScale unscaled{1, nullptr, 0};
    const DesktopScale gdkScale2{2, "2", 0};
    const DesktopScale xftDpi192{2, nullptr, 192};
    const std::string bracket = "Default input (PipeWire)";
    const std::string other = "Default input (PipeWire]";

    const DialogPicture plain = Show(unscaled, bracket);
    const DialogPicture plainOther = Show(unscaled, other);
    const DialogPicture byGdk = Show(gdkScale2, bracket);
    const DialogPicture byDpi = Show(xftDpi192, bracket);
    const DialogPicture byDpiOther = Show(xftDpi192, other);
    ASSERT_GT(plain.width, 0);

    EXPECT_EQ(plainOther.width, plain.width);
    EXPECT_EQ(plainOther.height, plain.height);
    EXPECT_GT(DifferingPixels(plain, plainOther), 0) << "the box cuts off the row's last character";
    EXPECT_EQ(byDpiOther.width, byDpi.width);
    EXPECT_GT(DifferingPixels(byDpi, byDpiOther), 0)
        << "at 192 dpi the box cuts off the row's last character";

    EXPECT_GT(byGdk.width, plain.width);
    EXPECT_EQ(byDpi.width, byGdk.width);
    EXPECT_EQ(byDpi.height, byGdk.height);
    EXPECT_EQ(DifferingPixels(byDpi, byGdk), 0)
        << "Xft.dpi 192 draws another dialog than GDK_SCALE=2";
    std::printf("dialog %d x %d unscaled, %d x %d at GDK_SCALE=2, %d x %d at Xft.dpi 192\n",
                plain.width, plain.height, byGdk.width, byGdk.height, byDpi.width, byDpi.height);
}

// A device that stops leaves no reading of it on screen: the needle goes and
// the lines say that the tuner is not active.
TEST_F(TunerHostProgram, TheRealTunerShowsNoReadingOnceItsDeviceHasStopped)
{
    const std::string realPlugin = TONEWISE_REAL_PLUGIN;
    if (realPlugin.empty()) {
        GTEST_SKIP() << "tuner.so is not part of this build";
    }
    AlsaConfig config(m_dir);
    config.TestDevice("failing", "Failing input", "sine_hz 440 fail_after 65");  // about 3 s
    auto program = Start(Install(realPlugin), config);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    X11TestClient::Rect editor;
    const auto needlePixels = [&] {
        if (!m_x->FindDescendant(window, kEditorWidth, kEditorHeight, editor)) {
            return 0;
        }
        return CountInEditor(m_x->Screenshot(), editor, 10, 36, 231, 78, IsNeedlePixel);
    };
    ASSERT_TRUE(WaitUntil([&] { return needlePixels() >= 3 * 30; }))
        << "no needle while the device plays 440 Hz";

    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u) << "the device did not fail";
    EXPECT_TRUE(WaitUntil([&] { return needlePixels() == 0; }))
        << "the reading of the stopped device is still shown";
    m_x->RequestClose(box);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
}

bool IsGreen(uint32_t pixel)
{
    return pixel == 0x00ff00;
}

// On a PipeWire desktop (a private session from Debian's packages, a 440 Hz
// tone into a null sink): the server's one default input is offered once, so
// tunerhost with the real tuner starts tuning by itself, and SetUp waits for
// its green needle.
class TunerHostOnPipeWire : public TunerHostProgram {
protected:
    void SetUp() override
    {
        TunerHostProgram::SetUp();
        const std::string realPlugin = TONEWISE_REAL_PLUGIN;
        if (realPlugin.empty()) {
            GTEST_SKIP() << "tuner.so is not part of this build";
        }
        const std::string missing = testsupport::PipeWireSession::MissingPackages();
        if (!missing.empty()) {
            GTEST_SKIP() << "Not installed: " << missing;
        }
        if (std::string(TONEWISE_SANITIZE) != "") {
            // PipeWire's client library would run inside the sanitized
            // tunerhost and be judged with it: the plain build runs these.
            GTEST_SKIP() << "PipeWire's client library under a sanitizer";
        }
        ASSERT_TRUE(m_session.Start());
        ASSERT_TRUE(m_session.PlayTone(440.0, 0.25, 60));
        AlsaConfig config(m_dir);
        config.PipeWireDevices();
        m_program = Start(Install(realPlugin), config, m_session.Environment());
        m_window = WaitForWindow("Tonewise");
        ASSERT_NE(m_window, 0u);
        ASSERT_TRUE(WaitUntil([&] { return GreenNeedleAtCentre(); }))
            << "no green needle without a pick; stderr: " << stderrText();
    }

    // The needle's pixels across the scale, -1 while the editor is not found.
    int NeedlePixels()
    {
        if (!m_x->FindDescendant(m_window, kEditorWidth, kEditorHeight, m_editor)) {
            return -1;
        }
        return CountInEditor(m_x->Screenshot(), m_editor, 10, 36, 231, 78, IsNeedlePixel);
    }
    bool GreenNeedleAtCentre()
    {
        return m_x->FindDescendant(m_window, kEditorWidth, kEditorHeight, m_editor) &&
               CountInEditor(m_x->Screenshot(), m_editor, 112, 36, 129, 78, IsGreen) >= 3 * 30;
    }

    testsupport::PipeWireSession m_session{m_dir};
    std::unique_ptr<ChildProcess> m_program;
    unsigned long m_window = 0;
    X11TestClient::Rect m_editor;
};

// When the server dies tunerhost says so and shows no reading of it.
TEST_F(TunerHostOnPipeWire, AServerThatDiesLeavesNoReading)
{
    m_session.KillServer();
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u) << "no word that the server is gone";
    EXPECT_NE(stderrText().find("tunerhost: Audio device \"Default input (PipeWire)\" stopped "
                                "working: "),
              std::string::npos)
        << stderrText();
    EXPECT_TRUE(WaitUntil([&] { return NeedlePixels() == 0; }))
        << "the reading of the dead server is still shown";
    m_x->RequestClose(box);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));
    EXPECT_EQ(CloseAndWait(*m_program, m_window), 0) << stderrText();
}

// A server that hangs (stopped with SIGSTOP) delivers nothing and reports
// nothing: within the dialog's stall limit the reading goes (the editor says
// "Not Active"), no error box comes, and once the server goes on the reading
// comes back by itself.
TEST_F(TunerHostOnPipeWire, AServerThatHangsLeavesNoReadingAndTheReadingReturnsWithIt)
{
    m_session.PauseServer();
    const long long pausedMs = MonotonicMs();
    const bool readingWent = WaitUntil([&] { return NeedlePixels() == 0; });
    const long long wentAfterMs = MonotonicMs() - pausedMs;
    EXPECT_TRUE(readingWent) << "the reading of the hung server is still shown";
    EXPECT_TRUE(m_x->TopLevels("tunerhost").empty()) << "a hung server is no failure";
    EXPECT_TRUE(m_program->running());
    std::printf("the reading went %lld ms after the server stopped\n", wentAfterMs);

    m_session.ResumeServer();
    EXPECT_TRUE(WaitUntil([&] { return GreenNeedleAtCentre(); }))
        << "the reading did not come back with the server; stderr: " << stderrText();
    EXPECT_EQ(CloseAndWait(*m_program, m_window), 0) << stderrText();
    EXPECT_EQ(stderrText().find("stopped working"), std::string::npos) << stderrText();
}

TEST_F(TunerHostProgram, InstalledItRunsFromItsLauncherWithItsOwnCopyOfThePlugin)
{
    if (std::string(TONEWISE_REAL_PLUGIN).empty()) {
        GTEST_SKIP() << "tuner.so is not part of this build";
    }
    const std::string prefix = m_dir.file("prefix");
    ChildProcess install({TONEWISE_CMAKE, "--install", TONEWISE_BINARY_DIR, "--component",
                          "tunerhost", "--prefix", prefix},
                         {}, m_dir.file("install.txt"), m_dir.file("install-errors.txt"));
    int status = -1;
    ASSERT_TRUE(install.Wait(std::chrono::seconds(60), status));
    ASSERT_EQ(status, 0) << testsupport::ReadFile(m_dir.file("install-errors.txt"));

    namespace fs = std::filesystem;
    for (const char* file :
         {"lib/vst/tuner.so", "lib/vst/tuner-precise.so", "lib/tonewise/tunerhost",
          "lib/tonewise/tuner.so", "lib/tonewise/tuner-precise.so",
          "share/applications/org.tonewise.Tuner.desktop",
          "share/metainfo/org.tonewise.Tuner.metainfo.xml", "share/man/man1/tunerhost.1",
          "share/icons/hicolor/scalable/apps/tunerhost.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
    }
    ASSERT_TRUE(fs::is_symlink(prefix + "/bin/tunerhost"));
    EXPECT_EQ(fs::read_symlink(prefix + "/bin/tunerhost"), "../lib/tonewise/tunerhost");
    // The icons: PNGs of the size their directory names (IHDR's width and
    // height, big-endian).
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::string png =
            testsupport::ReadFile(prefix + "/share/icons/hicolor/" + size + "/apps/tunerhost.png");
        ASSERT_GT(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(1, 3), "PNG") << size;
        const std::string sideBytes{0, 0, static_cast<char>(side >> 8), static_cast<char>(side)};
        EXPECT_EQ(png.substr(16, 8), sideBytes + sideBytes) << size;
    }

    // Started through the symbolic link, it finds the plug-in beside the real
    // executable and gets as far as looking for capture devices.
    auto program = Start(prefix + "/bin/tunerhost", AlsaConfig(m_dir));
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u);
    EXPECT_EQ(CloseAndWait(*program, box), 0);
    EXPECT_NE(stderrText().find("tunerhost: No audio input devices available\n"), std::string::npos)
        << stderrText();
}

TEST_F(TunerHostProgram,
       WithTwoDevicesNothingRecordsUntilOneIsPickedAndSwitchingKeepsThePluginResumed)
{
    // Two devices with recordings told apart by their level.
    testsupport::WriteRaw(m_dir.file("first.raw"), std::vector<int16_t>(2 * 44100, 1000));
    testsupport::WriteRaw(m_dir.file("second.raw"), std::vector<int16_t>(2 * 44100, 3000));
    testsupport::FifoFeeder first(m_dir, "fifo-1", m_dir.file("first.raw"), true);
    testsupport::FifoFeeder second(m_dir, "fifo-2", m_dir.file("second.raw"), true);
    AlsaConfig config(m_dir);
    config.FileDevice("second", "Second input", second.fifo())
        .FileDevice("first", "First input", first.fifo());
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    const float firstLevel = 2000.0f / 32767.0f;
    const float secondLevel = 6000.0f / 32767.0f;
    // The dialog runs, and records nothing.
    ASSERT_TRUE(WaitForProgress(Progress{}, 0, 3));
    // The box holds "-- Audio select --", "First input", "Second input": the
    // arrow key moves the choice one entry down.
    const long long firstPickedMs = MonotonicMs();
    ASSERT_EQ(PressKey(std::to_string(window), "Down"), 0);
    ASSERT_TRUE(WaitForBlocksOf(firstLevel, ReadProgress(), 6)) << "the first device records not";
    const long long secondPickedMs = MonotonicMs();
    ASSERT_EQ(PressKey(std::to_string(window), "Down"), 0);
    ASSERT_TRUE(WaitForBlocksOf(secondLevel, ReadProgress(), 6)) << "the second device records not";
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();

    const std::vector<LoggedCall> calls = Calls();
    EXPECT_EQ(ControlOpcodes(calls), kOneResumeThenClose);
    int fromFirst = 0, fromSecond = 0;
    for (const LoggedCall& call : calls) {
        if (call.kind != kProcess) {
            continue;
        }
        EXPECT_GE(call.timeMs, firstPickedMs) << "nothing records before a device is picked";
        if (call.firstSample == firstLevel) {
            ++fromFirst;
            EXPECT_EQ(fromSecond, 0) << "a block of the first device after the switch";
        } else {
            EXPECT_EQ(call.firstSample, secondLevel);
            EXPECT_GE(call.timeMs, secondPickedMs);
            ++fromSecond;
        }
    }
    EXPECT_GE(fromFirst, 5);
    EXPECT_GE(fromSecond, 5);
}

// The run of the test below: recorded from the first device until its
// restart, which it refused (the plug-in switched off, nothing recorded),
// then from the same device again after the retry (switched on); never from
// the second device.
void ExpectRestartRefusedThenRetried(const std::vector<LoggedCall>& calls, long long restartedMs,
                                     long long failedMs, long long retriedMs)
{
    const std::vector<int> expected = {
        vst2::effEditGetRect,  vst2::effEditGetRect,  vst2::effEditOpen,     vst2::effSetSampleRate,
        vst2::effSetBlockSize, vst2::effMainsChanged, vst2::effMainsChanged, vst2::effSetSampleRate,
        vst2::effSetBlockSize, vst2::effMainsChanged, vst2::effEditClose,    vst2::effMainsChanged,
        vst2::effClose};
    EXPECT_EQ(ControlOpcodes(calls), expected);
    EXPECT_GE(ProcessedBetween(calls, 0, restartedMs), 5);
    EXPECT_EQ(ProcessedBetween(calls, failedMs, retriedMs), 0)
        << "nothing records after the failed start";
    EXPECT_GE(ProcessedBetween(calls, retriedMs, MonotonicMs()), 5)
        << "picking the device again after the failure records from it";
    for (const LoggedCall& call : calls) {
        EXPECT_NE(call.kind == kProcess ? call.firstSample : 0.0f, 6000.0f / 32767.0f)
            << "the second device was never picked";
    }
}

// The combo box's popup: choosing the row that is already active changes no
// row, yet it is a choice. Here it makes the recording device start again,
// which a device that has meanwhile become busy refuses; after that the same
// device can be picked again and records.
TEST_F(TunerHostProgram, ChoosingTheRecordingDeviceAgainRestartsItAndABusyDeviceCanBeRetried)
{
    const std::string busy = m_dir.file("first-is-busy");
    testsupport::WriteRaw(m_dir.file("second.raw"), std::vector<int16_t>(2 * 44100, 3000));
    testsupport::FifoFeeder second(m_dir, "fifo-2", m_dir.file("second.raw"), true);
    AlsaConfig config(m_dir);
    config.TestDevice("first", "First input", "busy_while \"" + busy + "\"")
        .FileDevice("second", "Second input", second.fifo());
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    const std::string windowId = std::to_string(window);
    ASSERT_TRUE(WaitForProgress(Progress{}, 0, 2));
    // "-- Audio select --", "First input", "Second input": Down picks the first.
    ASSERT_EQ(PressKey(windowId, "Down"), 0);
    ASSERT_TRUE(WaitForProgress(ReadProgress(), 6, 0)) << "the first device records not";

    // The popup grabs the keyboard once it shows (a window of the program's
    // name), and keys go to it from then on.
    const auto openPopup = [&] {
        ASSERT_EQ(PressKey(windowId, "alt+Down"), 0);
        ASSERT_NE(WaitForWindow("tunerhost"), 0u) << "the popup did not open";
    };
    const std::string failure = "tunerhost: Failed to open audio device\n";
    testsupport::WriteFile(busy, "");
    // Closing the popup with Escape chooses nothing.
    openPopup();
    ASSERT_EQ(RunXdotool(m_xvfb.display(), {"key", "Escape"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_x->TopLevels("tunerhost").empty(); }));
    // A restart would be over within the dialog's next idles.
    ASSERT_TRUE(WaitForProgress(ReadProgress(), 0, 3));
    ASSERT_TRUE(program->running()) << stderrText();
    EXPECT_EQ(stderrText().find(failure), std::string::npos) << "a dismissed popup restarted";

    // Enter on the active row of the popup chooses it again.
    const long long restartedMs = MonotonicMs();
    openPopup();
    ASSERT_EQ(RunXdotool(m_xvfb.display(), {"key", "Return"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return stderrText().find(failure) != std::string::npos; }))
        << "choosing the recording device again did not start it again: " << stderrText();
    const long long failedMs = MonotonicMs();
    CloseMessageBox();

    // The device is free again, and the box offers it under "-- Audio select --".
    std::remove(busy.c_str());
    const long long retriedMs = MonotonicMs();
    const Progress retried = ReadProgress();
    ASSERT_EQ(PressKey(windowId, "Down"), 0);
    ASSERT_TRUE(WaitForProgress(retried, 6, 0)) << "the device picked again records not";
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();

    ExpectRestartRefusedThenRetried(Calls(), restartedMs, failedMs, retriedMs);
}

// A single device starts at once with the box disabled; when it cannot start,
// the box offers it again under "-- Audio select --" so that it can be retried.
TEST_F(TunerHostProgram, ASingleDeviceThatCannotStartAtStartUpCanBePickedOnceItIsFree)
{
    const std::string busy = m_dir.file("busy");
    testsupport::WriteFile(busy, "");
    AlsaConfig config(m_dir);
    config.TestDevice("only", "Only input", "refuse_start_while \"" + busy + "\"");
    auto program = Start(Install(FixturePluginPath()), config);
    const unsigned long box = WaitForWindow("tunerhost");
    ASSERT_NE(box, 0u);
    EXPECT_NE(stderrText().find("tunerhost: Failed to start audio device\n"), std::string::npos)
        << stderrText();
    m_x->RequestClose(box);
    const unsigned long window = WaitForWindow("Tonewise");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForProgress(Progress{}, 0, 2));

    std::remove(busy.c_str());
    const long long retriedMs = MonotonicMs();
    ASSERT_EQ(PressKey(std::to_string(window), "Down"), 0);
    ASSERT_TRUE(WaitForProgress(Progress{}, 6, 0)) << "the device picked again records not";
    EXPECT_EQ(CloseAndWait(*program, window), 0) << stderrText();
    int beforeRetry = 0, afterRetry = 0;
    for (const LoggedCall& call : Calls()) {
        if (call.kind == kProcess) {
            ++(call.timeMs < retriedMs ? beforeRetry : afterRetry);
        }
    }
    EXPECT_EQ(beforeRetry, 0);
    EXPECT_GE(afterRetry, 5);
}

}  // namespace
