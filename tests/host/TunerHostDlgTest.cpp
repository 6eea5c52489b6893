// CTunerHostDlg, the dialog's logic, with a view of the test's own that
// records what the dialog asks of it, fixture plug-ins as the two tuners
// (loaded through dlopen) and capture devices of the test type on real
// alsa-lib (tests/support/TestPcmDevice.cpp). The capture thread is real;
// the capture-failure notice the view gets on it is delivered by the test
// on its own thread, as the view's loop would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/core/ReferencePitch.hpp"
#include "host/core/TunerHostDlg.hpp"
#include "tests/host/support/FixturePlugin.hpp"
#include "tests/support/AlsaTestConfig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using fixture::RecordedCall;
using fixture::RecordedKind;
using hosttest::FixturePlugin;
using testsupport::WaitUntil;

// The dialog puts this name before each message it writes to stderr, as in "tunerhost: Could not
// load tuner module".
constexpr char kProgramName[] = "tunerhost";

class FakeEditorWindow : public host::EditorWindow {
public:
    void* NativeHandle() const override { return reinterpret_cast<void*>(0x5150); }
};

// Records every request; answers the reference pitch dialog as told.
class RecordingView : public host::TunerHostView {
public:
    void ShowErrorBox(const std::string& text) override { errors.push_back(text); }
    void FillDeviceBox(const host::DeviceMenu& menu) override { menus.push_back(menu); }
    void FocusDeviceBox() override { ++focusRequests; }
    // Answers with a fixed place whatever the size. The dialog has to pass exactly 11, 70 on to
    // CreateEditorWindow, where editorsAt records it.
    host::EditorPosition LayOutAroundEditor(const host::EditorSize& editor) override
    {
        laidOutFor.push_back(editor);
        return host::EditorPosition{11, 70};
    }
    void StartTickTimer(int intervalMs) override { tickIntervalsMs.push_back(intervalMs); }
    void StopTickTimer() override { ++tickStops; }
    void ArmCaptureFailureNotice() override { ++arms; }
    // Called on the capture thread, hence the atomic counter. It only counts: the test calls
    // OnCaptureFailureNotice itself, so it decides when, and whether, the notice arrives.
    void PostCaptureFailureNotice() override { noticesPosted.fetch_add(1); }
    void DisarmCaptureFailureNotice() override {}
    void ShowAnalysis(bool precise) override { analysisShown.push_back(precise); }
    // The argument goes both ways: it comes in as the pitch to offer and leaves as the answer. A
    // cancelled question leaves it unchanged.
    bool AskReferencePitch(float& referenceHz) override
    {
        offeredReferencesHz.push_back(referenceHz);
        if (referenceAnswerHz <= 0.0f) {
            return false;  // cancelled
        }
        referenceHz = referenceAnswerHz;
        return true;
    }
    void EndDialog() override { ++ends; }
    std::unique_ptr<host::EditorWindow> CreateEditorWindow(int x, int y, int, int) override
    {
        // Noted before the refusal, so editorsAt counts the requests for a window and not the
        // windows made.
        editorsAt.push_back(host::EditorPosition{x, y});
        if (refuseEditor) {
            return nullptr;
        }
        return std::make_unique<FakeEditorWindow>();
    }

    std::vector<std::string> errors;
    std::vector<host::DeviceMenu> menus;
    int focusRequests = 0;
    std::vector<host::EditorSize> laidOutFor;
    std::vector<int> tickIntervalsMs;
    int tickStops = 0;
    int arms = 0;
    std::atomic<int> noticesPosted{0};
    std::vector<bool> analysisShown;
    std::vector<float> offeredReferencesHz;
    // 0 or less stands for a cancelled dialog, which is also what a test gets that sets nothing.
    float referenceAnswerHz = 0.0f;
    int ends = 0;
    bool refuseEditor = false;
    std::vector<host::EditorPosition> editorsAt;
};

std::vector<std::string> MenuTexts(const host::DeviceMenu& menu)
{
    std::vector<std::string> texts;
    for (const host::DeviceMenuEntry& entry : menu.entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

int CountOf(const std::vector<int>& opcodes, int opcode)
{
    return static_cast<int>(std::count(opcodes.begin(), opcodes.end(), opcode));
}

// The blocks the fixture has been given so far. (Its calls are read only
// once the capture has stopped: the capture thread writes them.)
std::size_t BlocksProcessed(const FixturePlugin& plugin)
{
    // Whole blocks only; the division drops a block that is not complete. Unlike the list of
    // calls, this count is also read while the capture runs.
    return plugin.SampleCount() / audio::kBlockFrames;
}

// Holds what a dialog needs around it: test devices, two fixture plug-ins and the view. The dialog
// itself is a local of each test, so it is gone before the view and the plug-ins it refers to.
class TunerHostDlgTest : public ::testing::Test {
protected:
    // config is built from dir, so dir has to stay declared before it.
    TunerHostDlgTest() : config(dir) {}

    // The standard tuner is the recorder fixture, the precise one a fixture
    // with one parameter.
    host::TunerModules Modules() const
    {
        return host::TunerModules{standard.path(), precise.path()};
    }

    // Devices must be added to config before this call, because the configuration is installed
    // here and read when the dialog starts. The result of OnInitDialog is not returned; a test
    // sees a failure in the view's errors.
    std::unique_ptr<host::CTunerHostDlg> StartDialog()
    {
        config.Install();
        auto dialog = std::make_unique<host::CTunerHostDlg>(view, Modules(), kProgramName);
        dialog->OnInitDialog();
        return dialog;
    }

    // Whether blocks go on reaching the plug-in: count more of them.
    static bool ProcessGoesOn(const FixturePlugin& plugin, std::size_t count = 3)
    {
        // Counts from now on, so blocks from an earlier run of the same fixture cannot pass for
        // new ones.
        const std::size_t before = BlocksProcessed(plugin);
        return WaitUntil([&] { return BlocksProcessed(plugin) >= before + count; });
    }

    testsupport::TempDir dir;
    testsupport::AlsaConfig config;
    FixturePlugin standard{"fixture-recorder"};
    FixturePlugin precise{"fixture-one-parameter"};
    RecordingView view;
};

TEST_F(TunerHostDlgTest, RecordsAtOnceFromASingleDeviceWithTheBoxDisabledAndIdlesEveryTick)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440");
    auto dialog = StartDialog();
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(view.tickIntervalsMs, std::vector<int>{100});
    ASSERT_EQ(view.laidOutFor.size(), 1u);
    // 240 x 113 is the size the recorder fixture offers when no test has set another rectangle.
    EXPECT_EQ(view.laidOutFor[0].widthPx, 240);
    EXPECT_EQ(view.laidOutFor[0].heightPx, 113);
    ASSERT_EQ(view.editorsAt.size(), 1u);
    EXPECT_EQ(view.editorsAt[0].x, 11);
    EXPECT_EQ(view.editorsAt[0].y, 70);
    ASSERT_EQ(view.menus.size(), 1u);
    // With a single device there is no "-- Audio select --" line, and the box is disabled since
    // there is nothing to choose.
    EXPECT_EQ(MenuTexts(view.menus[0]), std::vector<std::string>{"Guitar"});
    EXPECT_FALSE(view.menus[0].enabled);
    EXPECT_TRUE(dialog->IsRecording());
    EXPECT_EQ(dialog->RecordedDevice().id, "guitar");
    EXPECT_TRUE(ProcessGoesOn(standard));

    dialog->OnTick();
    dialog->OnTick();
    // Ends the capture thread but not the dialog; from here on the fixture's calls may be read.
    dialog->StopCapture();
    // One idle call per tick. The test calls OnTick by hand, as this view's timer only records its
    // interval.
    EXPECT_EQ(CountOf(standard.DispatchedOpcodes(), vst2::effEditIdle), 2);

    dialog->OnDestroy();
    EXPECT_EQ(view.tickStops, 1);
    EXPECT_FALSE(dialog->Plugin().IsLoaded());
    const std::vector<int> opcodes = standard.DispatchedOpcodes();
    ASSERT_GE(opcodes.size(), 3u);
    // Unloading ends with three calls: effEditClose first, effClose last.
    EXPECT_EQ(opcodes[opcodes.size() - 3], vst2::effEditClose);
    EXPECT_EQ(opcodes.back(), vst2::effClose);
    dialog->OnDestroy();
    EXPECT_EQ(view.tickStops, 1) << "a second shutdown stops nothing more";
}

// One way in which starting up goes wrong, with the text expected both in the error box and on
// stderr.
struct StartUpFailure {
    const char* name;
    bool standardModuleMissing;
    bool refuseEditor;
    bool withDevice;
    const char* error;
};

// Takes the parameter through WithParamInterface because the fixture is already a Test;
// TestWithParam would bring in a second Test base.
class TunerHostDlgStartUp : public TunerHostDlgTest,
                            public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(TunerHostDlgStartUp, ShowsItsErrorAndEndsTheDialog)
{
    const StartUpFailure& failure = GetParam();
    if (failure.withDevice) {
        config.TestDevice("guitar", "Guitar", "sine_hz 440");
    }
    view.refuseEditor = failure.refuseEditor;
    // Done by hand instead of through StartDialog, since the test needs changed modules and the
    // result of OnInitDialog.
    config.Install();
    host::TunerModules modules = Modules();
    if (failure.standardModuleMissing) {
        // A path in the test's own directory where no file was written, so loading is bound to
        // fail.
        modules.standardPath = dir.file("tuner.so");
    }
    host::CTunerHostDlg dialog(view, modules, kProgramName);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog.OnInitDialog());
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // Exactly one error: the dialog stops at the first failure and does not report what follows
    // from it.
    EXPECT_EQ(view.errors, std::vector<std::string>{failure.error});
    EXPECT_EQ(stderrText, std::string("tunerhost: ") + failure.error + "\n");
    EXPECT_EQ(view.ends, 1);
    // The device box stays unfilled in all three cases, also when it is the devices that are
    // missing.
    EXPECT_TRUE(view.menus.empty());
    EXPECT_FALSE(dialog.IsRecording());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TunerHostDlgStartUp,
    ::testing::Values(
        StartUpFailure{"NoStandardModule", true, false, true, "Could not load tuner module"},
        StartUpFailure{"NoEditorWindow", false, true, true, "Unable to display tuner module"},
        StartUpFailure{"NoCaptureDevice", false, false, false, "No audio input devices available"}),
    [](const ::testing::TestParamInfo<StartUpFailure>& info) { return info.param.name; });

TEST_F(TunerHostDlgTest, AFailedDeviceIsNamedSwitchesThePluginOffAndTheDevicesAreOfferedAgain)
{
    config.TestDevice("failing", "Failing input", "fail_after 10");
    auto dialog = StartDialog();
    ASSERT_TRUE(dialog->IsRecording());
    // The device fails on the capture thread, which may only post. The error box, the plug-in and
    // the menu wait until the notice is delivered on the dialog's side.
    ASSERT_TRUE(WaitUntil([&] { return view.noticesPosted.load() == 1; }))
        << "the capture thread posted no notice";
    EXPECT_TRUE(dialog->Plugin().IsResumed()) << "nothing changes before the notice arrives";

    testing::internal::CaptureStderr();
    dialog->OnCaptureFailureNotice();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    const std::string error =
        "Audio device \"Failing input\" stopped working: the device was disconnected";
    EXPECT_EQ(view.errors, std::vector<std::string>{error});
    EXPECT_EQ(stderrText, "tunerhost: " + error + "\n");
    EXPECT_FALSE(dialog->IsRecording());
    EXPECT_FALSE(dialog->Plugin().IsResumed()) << "the editor would show the last reading";
    const std::vector<int> opcodes = standard.DispatchedOpcodes();
    ASSERT_FALSE(opcodes.empty());
    // Mains off comes last, with no effClose after it: the plug-in stays loaded, ready for another
    // pick.
    EXPECT_EQ(opcodes.back(), vst2::effMainsChanged);
    ASSERT_EQ(view.menus.size(), 2u);
    // At the start this single device was recorded from at once. After a failure it is offered
    // below the select line in an enabled box, so the user decides whether to try it again.
    EXPECT_EQ(MenuTexts(view.menus[1]),
              (std::vector<std::string>{"-- Audio select --", "Failing input"}));
    EXPECT_EQ(view.menus[1].selectedIndex, 0);
    EXPECT_TRUE(view.menus[1].enabled);
    EXPECT_EQ(view.focusRequests, 1);

    // The same device, picked again, records again, from a new notice armed.
    dialog->OnDeviceChosen(1);
    EXPECT_TRUE(dialog->IsRecording());
    EXPECT_TRUE(dialog->Plugin().IsResumed());
    // One notice armed for the first capture and a second for the one just started.
    EXPECT_EQ(view.arms, 2);
}

TEST_F(TunerHostDlgTest, ANoticeThatOutlivedItsCaptureDoesNothing)
{
    config.TestDevice("failing", "Failing input", "fail_after 10")
        .TestDevice("guitar", "Guitar", "sine_hz 440");
    auto dialog = StartDialog();
    ASSERT_FALSE(dialog->IsRecording()) << "two devices: nothing records before a pick";
    dialog->OnDeviceChosen(1);  // "Failing input", sorted first
    ASSERT_EQ(dialog->RecordedDevice().id, "failing");
    // The notice is now on its way, but the test holds it back as a slow event loop would.
    ASSERT_TRUE(WaitUntil([&] { return view.noticesPosted.load() == 1; }));
    // The user picks the other device before the notice is delivered.
    dialog->OnDeviceChosen(2);
    ASSERT_EQ(dialog->RecordedDevice().id, "guitar");
    // This notice belongs to the capture from "Failing input", which the second pick has already
    // ended. Taken for the current one, it would report an error and stop a guitar that works.
    dialog->OnCaptureFailureNotice();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_TRUE(dialog->IsRecording());
    EXPECT_TRUE(ProcessGoesOn(standard));
}

TEST_F(TunerHostDlgTest, OnlyARowThatNamesADeviceStartsACapture)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440")
        .TestDevice("second", "Second", "sine_hz 110");
    auto dialog = StartDialog();
    ASSERT_EQ(MenuTexts(view.menus.back()),
              (std::vector<std::string>{"-- Audio select --", "Guitar", "Second"}));
    // The menu has rows 0 to 2. -1 is below them, 0 is the select line, 3 is one past the end and
    // 100 far beyond it.
    for (int row : {-1, 0, 3, 100}) {
        dialog->OnDeviceChosen(row);
        EXPECT_FALSE(dialog->IsRecording()) << "row " << row;
    }
    // Rows without a device are turned away before a notice is armed, not after a capture has been
    // tried.
    EXPECT_EQ(view.arms, 0);
    dialog->OnDeviceChosen(2);
    EXPECT_TRUE(dialog->IsRecording());
    EXPECT_EQ(dialog->RecordedDevice().id, "second");
    EXPECT_EQ(dialog->RecordedDevice().description, "Second");
    dialog->OnDeviceChosen(0);
    EXPECT_EQ(dialog->RecordedDevice().id, "second") << "the select line stops nothing";
    EXPECT_TRUE(dialog->IsRecording());
}

TEST_F(TunerHostDlgTest, ADeviceThatCannotOpenSaysSoAndIsOfferedAgain)
{
    const std::string busy = dir.file("busy");
    config.TestDevice("guitar", "Guitar", "sine_hz 440")
        .TestDevice("taken", "Taken input", "busy_while \"" + busy + "\"");
    auto dialog = StartDialog();
    // The select line and both devices: the one that will be busy is still listed, because its
    // file does not exist yet.
    ASSERT_EQ(MenuTexts(view.menus.back()).size(), 3u);
    testsupport::WriteFile(busy, "");
    testing::internal::CaptureStderr();
    dialog->OnDeviceChosen(2);
    // Ends the capture of stderr and drops the text; only the view's errors matter to this test.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(view.errors, std::vector<std::string>{
                               host::StartFailureText(audio::CaptureStartResult::OpenFailed)});
    EXPECT_EQ(view.errors.front(), "Failed to open audio device");
    EXPECT_FALSE(dialog->IsRecording());
    // A second menu was filled after the failed start, back on the select line and with the focus
    // requested for it.
    ASSERT_EQ(view.menus.size(), 2u);
    EXPECT_EQ(view.menus[1].selectedIndex, 0);
    EXPECT_EQ(view.focusRequests, 1);
}

TEST(TunerHostDlgTexts, StartFailuresHaveTextsOfTheirOwn)
{
    using audio::CaptureStartResult;
    // Every failure has a text of its own, so a user's report tells which step failed. Started has
    // an empty one, as there is nothing to say.
    const std::vector<std::pair<CaptureStartResult, std::string>> texts{
        {CaptureStartResult::ThreadFailed, "Failed to start audio thread"},
        {CaptureStartResult::OpenFailed, "Failed to open audio device"},
        {CaptureStartResult::PrepareFailed, "Failed to prepare an audio buffer"},
        {CaptureStartResult::QueueFailed, "Failed to add an audio buffer"},
        {CaptureStartResult::StartFailed, "Failed to start audio device"},
        {CaptureStartResult::Started, ""}};
    for (const auto& [result, text] : texts) {
        EXPECT_EQ(host::StartFailureText(result), text) << static_cast<int>(result);
    }
}

TEST_F(TunerHostDlgTest, ThePreciseTunerTakesOverRecordingFromTheSameDeviceWithTheReference)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440")
        .TestDevice("second", "Second", "sine_hz 110");
    auto dialog = StartDialog();
    // Row 0 is the select line, so row 2 is "Second". Picking the later device shows that the
    // switch keeps the choice and does not fall back to the first one listed.
    dialog->OnDeviceChosen(2);
    ASSERT_TRUE(ProcessGoesOn(standard));
    // The precise tuner's editor is larger.
    precise.Symbol<fixture::SetRectFn>("recorder_set_rect")(0, 0, 220, 440, 1);

    dialog->OnPreciseChosen(true);
    EXPECT_TRUE(view.errors.empty());
    EXPECT_TRUE(dialog->IsPrecise());
    EXPECT_EQ(view.analysisShown, std::vector<bool>{true});
    // The standard plug-in is unloaded by now and gets no more blocks, so its calls can be read
    // while the other tuner records.
    EXPECT_EQ(standard.DispatchedOpcodes().back(), vst2::effClose);
    EXPECT_TRUE(dialog->IsRecording());
    EXPECT_EQ(dialog->RecordedDevice().id, "second") << "recording on from the same device";
    EXPECT_TRUE(ProcessGoesOn(precise));
    // Its editor where the view placed it, the dialog laid out for its size.
    ASSERT_EQ(view.editorsAt.size(), 2u);
    EXPECT_EQ(view.editorsAt[1].x, 11);
    EXPECT_EQ(view.editorsAt[1].y, 70);
    ASSERT_EQ(view.laidOutFor.size(), 2u);
    EXPECT_EQ(view.laidOutFor[0].widthPx, 240);
    EXPECT_EQ(view.laidOutFor[0].heightPx, 113);
    EXPECT_EQ(view.laidOutFor[1].widthPx, 440);
    EXPECT_EQ(view.laidOutFor[1].heightPx, 220);

    // Chosen again, it changes nothing.
    dialog->OnPreciseChosen(true);
    // The view is told again which analysis is in use, but the count of editors stays at two:
    // nothing was unloaded or opened for the repeated choice.
    EXPECT_EQ(view.analysisShown, (std::vector<bool>{true, true}));
    EXPECT_EQ(view.editorsAt.size(), 2u);

    dialog->OnPreciseChosen(false);
    EXPECT_FALSE(dialog->IsPrecise());
    EXPECT_EQ(view.analysisShown.back(), false);
    EXPECT_EQ(dialog->RecordedDevice().id, "second");
    // The standard fixture is loaded for the second time here, and new blocks must reach it.
    EXPECT_TRUE(ProcessGoesOn(standard));
    ASSERT_EQ(view.laidOutFor.size(), 3u);
    EXPECT_EQ(view.laidOutFor[2].widthPx, 240) << "laid out for the standard editor again";

    // Unloaded now: what the precise tuner got, its reference as text.
    EXPECT_EQ(CountOf(precise.DispatchedOpcodes(), vst2::effEditOpen), 1);
    const std::vector<RecordedCall> references = [&] {
        std::vector<RecordedCall> found;
        for (const RecordedCall& call : precise.Calls(RecordedKind::Dispatch)) {
            if (call.opcode == vst2::effString2Parameter) {
                found.push_back(call);
            }
        }
        return found;
    }();
    // One load, one reference. It is sent although nobody has chosen a pitch, so the precise tuner
    // starts from the dialog's 440.0 and not from a default of its own.
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].index, host::CTunerHostDlg::kReferenceParameter);
    EXPECT_STREQ(references[0].text, "440.0");
}

TEST_F(TunerHostDlgTest, APreciseModuleThatCannotLoadBringsTheStandardTunerBack)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440");
    config.Install();
    host::TunerModules modules = Modules();
    // Only the precise path leads nowhere, so the dialog starts normally and fails at the switch.
    modules.precisePath = dir.file("tuner-precise.so");
    host::CTunerHostDlg dialog(view, modules, kProgramName);
    ASSERT_TRUE(dialog.OnInitDialog());
    testing::internal::CaptureStderr();
    dialog.OnPreciseChosen(true);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(view.errors, std::vector<std::string>{"Could not load tuner module"});
    EXPECT_FALSE(dialog.IsPrecise());
    // The view only ever hears of the standard analysis, which puts back a menu mark the user's
    // click may have moved.
    EXPECT_EQ(view.analysisShown, std::vector<bool>{false});
    // The standard tuner is fully back, with its editor open and the same device recording,
    // without the user doing anything.
    EXPECT_TRUE(dialog.Plugin().IsEditorOpen());
    EXPECT_TRUE(dialog.IsRecording());
    EXPECT_TRUE(ProcessGoesOn(standard));
}

TEST_F(TunerHostDlgTest, TheReferencePitchIsAskedOnlyOfThePreciseTunerAndKeptAcrossSwitches)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440");
    auto dialog = StartDialog();
    // The answer is ready before the first question, so an empty list of offers below means that
    // the dialog never asked.
    view.referenceAnswerHz = 442.0f;
    dialog->OnReferencePitchChosen();
    EXPECT_TRUE(view.offeredReferencesHz.empty()) << "the standard tuner has no reference";

    dialog->OnPreciseChosen(true);
    dialog->OnReferencePitchChosen();
    EXPECT_EQ(view.offeredReferencesHz, std::vector<float>{440.0f});
    view.referenceAnswerHz = 0.0f;  // cancelled: nothing is sent
    dialog->OnReferencePitchChosen();
    // The second offer is 442.0: the first answer was kept, and cancelling did not change it.
    EXPECT_EQ(view.offeredReferencesHz, (std::vector<float>{440.0f, 442.0f}));
    EXPECT_FLOAT_EQ(dialog->ReferenceHz(), 442.0f);

    // Back and forth: the precise tuner loaded anew gets 442.0 at once.
    dialog->OnPreciseChosen(false);
    // Empties the record while the precise tuner is unloaded, so only what its second load
    // receives is counted below.
    precise.Symbol<fixture::ResetFn>("recorder_reset")();
    dialog->OnPreciseChosen(true);
    dialog->StopCapture();
    std::vector<std::string> texts;
    for (const RecordedCall& call : precise.Calls(RecordedKind::Dispatch)) {
        if (call.opcode == vst2::effString2Parameter) {
            texts.emplace_back(call.text);
        }
    }
    // Exactly one text, and the kept 442.0: a 440.0 sent first and corrected afterwards would fail
    // here.
    EXPECT_EQ(texts, std::vector<std::string>{"442.0"});
}

// The first effMainsChanged 0 and the first effMainsChanged 1 after it, as
// indices into the fixture's calls; -1 where there is none.
std::pair<int, int> SwitchedOffThenOn(const std::vector<RecordedCall>& calls)
{
    int off = -1;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        const RecordedCall& call = calls[static_cast<size_t>(i)];
        if (call.kind != RecordedKind::Dispatch || call.opcode != vst2::effMainsChanged) {
            continue;
        }
        // A switch-on before the first switch-off is passed over, since that is only the normal
        // start. With on, off and on at indices 2, 9 and 14 the result is {9, 14}.
        if (off < 0 && call.value == 0) {
            off = i;
        } else if (off >= 0 && call.value == 1) {
            return {off, i};
        }
    }
    return {off, -1};
}

// A device that stops delivering without an error (a sound server that
// hangs) while the capture thread is inside processReplacing, as it is when
// the server stalls mid-block: the quiet ticks make a stall at the
// threshold, yet the plug-in is switched off only once the thread is out of
// the plug-in; when audio comes again, it is switched on by itself.
TEST_F(TunerHostDlgTest, AStallSwitchesThePluginOffOnceProcessHasReturnedAndAudioBackOnAgain)
{
    const std::string stall = dir.file("stalled");
    config.TestDevice("guitar", "Guitar", "sine_hz 440 stall_while \"" + stall + "\"");
    // The fifth block keeps the capture thread in the plug-in for 1 s.
    standard.Symbol<fixture::SetProcessDelayFn>("recorder_set_process_delay")(1000, 4);
    auto dialog = StartDialog();
    // The fifth block is counted while the thread is still held inside it, so from here on the
    // thread is known to be in the plug-in for about a second.
    ASSERT_TRUE(WaitUntil([&] { return BlocksProcessed(standard) >= 5; }));

    // No block can come now: exactly kStallTicks quiet ticks make the stall.
    dialog->OnTick();  // takes the blocks so far
    // Ticks 1 to kStallTicks - 1 must not report a stall; the one after the loop is number
    // kStallTicks and must. They follow each other without waiting, so all of them fall within the
    // delayed block.
    for (int tick = 1; tick < host::CTunerHostDlg::kStallTicks; ++tick) {
        dialog->OnTick();
        ASSERT_FALSE(dialog->IsAudioStalled()) << "after " << tick << " quiet ticks";
    }
    dialog->OnTick();
    EXPECT_TRUE(dialog->IsAudioStalled());
    EXPECT_TRUE(dialog->IsRecording()) << "a stall is no failure";
    // Being stalled and being switched off are separate steps: the first follows from the count of
    // ticks, the second has to wait for the capture thread to leave the plug-in.
    EXPECT_TRUE(dialog->Plugin().IsResumed())
        << "switched off while the capture thread is inside processReplacing";

    // The device stays silent after the block returns: off then.
    testsupport::WriteFile(stall, "");
    // No timer runs in this test, so the wait itself has to tick; it is in OnTick that the dialog
    // finds the thread gone from the plug-in and switches it off.
    ASSERT_TRUE(WaitUntil([&] {
        dialog->OnTick();
        return !dialog->Plugin().IsResumed();
    })) << "a stalled device leaves the plug-in on";
    EXPECT_TRUE(view.errors.empty());

    // The device stalls only while this file exists. With the file removed it delivers again, and
    // further ticks must notice the new blocks.
    std::remove(stall.c_str());
    ASSERT_TRUE(WaitUntil([&] {
        dialog->OnTick();
        return !dialog->IsAudioStalled() && dialog->Plugin().IsResumed();
    })) << "the plug-in stays off after the audio came back";
    EXPECT_TRUE(ProcessGoesOn(standard));
    testing::internal::CaptureStderr();
    // Stopped before the calls are read, as the capture thread writes them.
    dialog->StopCapture();
    testing::internal::GetCapturedStderr();  // the overrun of the long block

    const std::vector<RecordedCall> calls = standard.Calls();
    const auto [off, on] = SwitchedOffThenOn(calls);
    ASSERT_GE(off, 0) << "never switched off";
    ASSERT_GT(on, off) << "never switched on again";
    // Nothing between switching off and on may be a process call: a plug-in that is off must not
    // be given audio.
    for (int i = off; i < on; ++i) {
        EXPECT_NE(calls[static_cast<size_t>(i)].kind, RecordedKind::Process)
            << "a block processed while switched off, call " << i;
    }
    // The call just before mains on is the block size, so the plug-in went through the sequence of
    // Resume again and was not merely switched.
    EXPECT_EQ(calls[static_cast<size_t>(on) - 1].opcode, vst2::effSetBlockSize);
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.menus.size(), 1u) << "the devices are not offered again";
}

TEST_F(TunerHostDlgTest, OverrunsAreReportedOnStderrOnceWhenTheCaptureEnds)
{
    config.TestDevice("guitar", "Guitar", "sine_hz 440");
    // The fifth block keeps the capture thread for 400 ms: the device overruns.
    standard.Symbol<fixture::SetProcessDelayFn>("recorder_set_process_delay")(400, 4);
    auto dialog = StartDialog();
    // Twelve blocks lie well past the delayed fifth one, so the capture has met the overrun and
    // recovered from it before it is stopped.
    ASSERT_TRUE(WaitUntil([&] { return BlocksProcessed(standard) >= 12; }));
    testing::internal::CaptureStderr();
    dialog->StopCapture();
    // The second stop must not repeat the report; the text compared below holds the line once.
    dialog->StopCapture();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText, "tunerhost: Audio device \"Guitar\" overran 1 time: audio was lost\n");
}

}  // namespace
