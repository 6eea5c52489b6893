// tunerhost.exe end to end under Wine: started as a user starts it, from its
// own directory beside tuner.dll and tuner-precise.dll, and looked at from
// outside through the window system only: its dialog, combo box, "EditWnd"
// and the editor's pixels, its message boxes, its About and reference pitch
// boxes, its system menu's commands, its exit status. Capture devices come
// from the ALSA configuration the test is run with (one test suite per
// configuration, see CMakeLists.txt), as does the screen's resolution (the
// Wine prefix's); the lines the editor shows are compared with the same
// text lines drawn by the window kit here.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditorPictureChecks.hpp"
#include "Screenshot.hpp"
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"
#include "host/core/AppDirectory.hpp"
#include "tests/support/WineAudioDevices.hpp"
#include "tests/support/Win32Programs.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tuner::palette;
using testsupport::Capture;
using testsupport::ChildOfClass;
using testsupport::ComboEntries;
using testsupport::Program;
using testsupport::TextOf;
using testsupport::WaitUntil;

constexpr int kComboId = 1000;
constexpr int kVersionLineId = 1008;
constexpr int kMessageTextId = 0xFFFF;  // the text of a message box
constexpr int kReferencePitchFieldId = 1009;
constexpr int kReferencePitchArrowsId = 1010;
// The system menu's commands for "Precise analysis" and "Reference pitch...".
constexpr WPARAM kPreciseAnalysisCommand = 0x0100;
constexpr WPARAM kReferencePitchCommand = 0x0110;
constexpr int kEditorWidth = 240;  // at display scale 1
constexpr int kEditorHeight = 113;
// The precise tuner's editor, and the column of its needle in tune.
constexpr int kPreciseEditorWidth = 440;
constexpr int kPreciseEditorHeight = 220;
constexpr int kPreciseCentreX = 220;
#define TONEWISE_TEXT(value) #value
#define TONEWISE_STRING(value) TONEWISE_TEXT(value)
// "Version 1.1 (4)" for version 1.1.4.
const char kVersionLine[] = "Version " TONEWISE_STRING(TONEWISE_VERSION_MAJOR) "." TONEWISE_STRING(
    TONEWISE_VERSION_MINOR) " (" TONEWISE_STRING(TONEWISE_VERSION_PATCH) ")";

std::string TestDirectory()
{
    return host::DirectoryOfPath(host::ExecutablePath());
}

// The editor's two text lines as the window kit draws them for these
// texts, in the tuner's settings, at a display scale: what the editor shows
// when it reads so.
guitest::Screenshot ExpectedLines(const char* frequency, const char* note, int scale = 1)
{
    gui::CFrame frame(gui::CRect(0, 0, kEditorWidth, kEditorHeight), nullptr, nullptr, kEditorGrey,
                      scale);
    for (const auto& [rect, text] : {std::pair(gui::CRect(10, 85, 111, 105), frequency),
                                     std::pair(gui::CRect(130, 85, 231, 105), note)}) {
        auto* line = new gui::CTextEdit(rect, nullptr, 0, text, nullptr, 0);
        line->setFont(gui::kNormalFontVeryBig);
        line->setHoriAlign(gui::kLeftText);
        line->setFontColor(kTextColor);
        line->setBackColor(kTextBackColor);
        line->setFrameColor(kTextFrameColor);
        frame.addView(line);
    }
    frame.idle();
    guitest::Screenshot shot;
    shot.width = kEditorWidth * scale;
    shot.height = kEditorHeight * scale;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            shot.pixels.push_back(frame.getBackBuffer()->colorAt(x, y));
        }
    }
    return shot;
}

// Whether a line's box (frame coordinates left .. right) shows what the
// expected picture, at the same display scale, shows there.
bool LineReads(const guitest::Screenshot& editor, const guitest::Screenshot& expected, int left,
               int right, int scale = 1)
{
    if (editor.width < expected.width || editor.height < expected.height) {
        return false;
    }
    for (int y = 85 * scale; y < 105 * scale; ++y) {
        for (int x = left * scale; x < right * scale; ++x) {
            if (editor.at(x, y) != expected.at(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// What an edit control of another program holds (GetWindowText answers only
// a caption for another program's windows; the control itself answers
// WM_GETTEXT).
std::string FieldText(HWND field)
{
    char text[64] = {};
    SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// A click of the left button at that point of the screen, as the user's.
void ClickAt(int x, int y)
{
    SetCursorPos(x, y);
    INPUT clicks[2] = {};
    clicks[0].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].type = INPUT_MOUSE;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof clicks[0]);
}

class TunerHostExe : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testsupport::ListSecondTestDevice()); }

    // The dialog of a program started from the test's directory.
    HWND StartAndFindDialog()
    {
        program = std::make_unique<Program>(TestDirectory() + "tunerhost.exe");
        if (!program->IsStarted()) {
            return nullptr;
        }
        return program->WaitForWindow("Tonewise");
    }

    // The plug-in's window inside "EditWnd", captured.
    guitest::Screenshot EditorPicture(HWND dialog) const
    {
        HWND editWnd = ChildOfClass(dialog, "TonewiseEditWnd");
        return editWnd != nullptr ? Capture(editWnd) : guitest::Screenshot();
    }

    // The green needle, 3 frame pixels wide, within a frame pixel of the
    // centre, in a picture at a display scale.
    bool ShowsNeedleNearCentre(const guitest::Screenshot& editor, int scale = 1) const
    {
        if (editor.width < kEditorWidth * scale) {
            return false;
        }
        for (int y : {40, 60, 76}) {
            const std::vector<int> columns = editortest::greenColumns(editor, scale, y);
            if (int(columns.size()) != 3 * scale || columns[columns.size() / 2] < 119 * scale ||
                columns[columns.size() / 2] > 121 * scale) {
                return false;
            }
        }
        return true;
    }

    // The precise editor's needle, 3 pixels of colour around column x, in
    // rows of its lower part (display scale 1).
    static bool ShowsPreciseNeedleAt(const guitest::Screenshot& editor, int x,
                                     const gui::CColor& colour)
    {
        if (editor.width < kPreciseEditorWidth || editor.height < kPreciseEditorHeight) {
            return false;
        }
        for (int y : {45, 60, 75}) {
            std::vector<int> columns;
            for (int column = x - 5; column <= x + 5; ++column) {
                if (editor.at(column, y) == colour) {
                    columns.push_back(column);
                }
            }
            if (columns.size() != 3 || columns[1] < x - 1 || columns[1] > x + 1) {
                return false;
            }
        }
        return true;
    }

    // "EditWnd" of width x height below the combo box, with the combo box's
    // margin to its left and below it and at least that to its right.
    static void ExpectLaidOutBelowTheComboBox(HWND dialog, int width, int height)
    {
        HWND combo = GetDlgItem(dialog, kComboId);
        HWND editWnd = ChildOfClass(dialog, "TonewiseEditWnd");
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(editWnd, nullptr);
        EXPECT_EQ(TextOf(editWnd), "EditWnd");
        RECT window{};
        RECT client{};
        RECT comboArea{};
        RECT editArea{};
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        GetWindowRect(combo, &comboArea);
        GetWindowRect(editWnd, &editArea);
        POINT editTopLeft{editArea.left, editArea.top};
        ScreenToClient(dialog, &editTopLeft);
        const int margin = comboArea.left - window.left;
        EXPECT_EQ(editArea.right - editArea.left, width);
        EXPECT_EQ(editArea.bottom - editArea.top, height);
        EXPECT_EQ(editTopLeft.x, margin);
        EXPECT_GT(editArea.top, comboArea.bottom) << "the editor sits below the combo box";
        EXPECT_EQ(client.bottom - (editTopLeft.y + height), margin);
        EXPECT_GE(client.right - (editTopLeft.x + width), margin);
    }

    // Clicks OK of the program's message box titled "tunerhost" and answers
    // its text; empty when no such box appears.
    std::string AnswerMessageBox() const
    {
        HWND box = program->WaitForWindow("tunerhost", "#32770");
        if (box == nullptr) {
            return std::string();
        }
        const std::string text = TextOf(GetDlgItem(box, kMessageTextId));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return text;
    }

    // Whether the editor's two lines read as the window kit draws these texts.
    bool EditorReads(HWND dialog, const char* frequency, const char* note) const
    {
        const guitest::Screenshot expected = ExpectedLines(frequency, note);
        const guitest::Screenshot editor = EditorPicture(dialog);
        return LineReads(editor, expected, 10, 111) && LineReads(editor, expected, 130, 231);
    }

    // Sends a system-menu command and waits until the dialog has handled
    // it; false when the dialog is still busy with it after 5 s (a modal
    // box it opened, for one).
    bool SystemCommandReturns(HWND dialog, WPARAM command) const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(dialog, WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 5000, &result) !=
               0;
    }

    std::unique_ptr<Program> program;
};

// --- Run with one capture device, a 440 Hz sine ---

class TunerHostExeWithOneDevice : public TunerHostExe {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
            << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    }
};

TEST_F(TunerHostExeWithOneDevice, RecordsAtOnceShowsTheToneInTheEditorAndEndsWithStatus0)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog \"Tonewise\"";
    // Exactly one device: listed alone, selected, the box disabled.
    HWND combo = GetDlgItem(dialog, kComboId);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(ComboEntries(combo), std::vector<std::string>{testsupport::kGuitarDeviceName});
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(combo));

    ExpectLaidOutBelowTheComboBox(dialog, kEditorWidth, kEditorHeight);

    // The tone: the needle green at the centre, the lines F=439.9Hz and
    // A  (4) -0%.
    const guitest::Screenshot expected = ExpectedLines("F=439.9Hz", "A  (4) -0%");
    guitest::Screenshot editor;
    EXPECT_TRUE(WaitUntil([&] {
        editor = EditorPicture(dialog);
        return ShowsNeedleNearCentre(editor) && LineReads(editor, expected, 10, 111) &&
               LineReads(editor, expected, 130, 231);
    })) << "no green needle at the centre with F=439.9Hz and A  (4) -0%";
    editortest::expectNeedleNearCentre(editor, 1);
    EXPECT_EQ(editor.at(2, 2), kEditorGrey);
    EXPECT_EQ(editor.at(72, 8), kLedBlue) << "the level meter";
    Capture(dialog, true).writeImage("tunerhost-440Hz.bmp");

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(TunerHostExeWithOneDevice, TheSystemMenuOpensTheAboutBoxAndTheTunerWorksOnBehindIt)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ShowsNeedleNearCentre(EditorPicture(dialog)); }));
    // Commands 16 and 31 are the About entry (the low four bits are the
    // system's); 32 is not.
    for (WPARAM command : {WPARAM(16), WPARAM(31)}) {
        PostMessageA(dialog, WM_SYSCOMMAND, command, 0);
        HWND about = program->WaitForWindow("About Tuner", "#32770");
        ASSERT_NE(about, nullptr) << "command " << command;
        EXPECT_EQ(TextOf(GetDlgItem(about, kVersionLineId)), kVersionLine);
        EXPECT_FALSE(IsWindowEnabled(dialog)) << "the About box is modal";
        // The timer and the capture go on behind it: moved off the editor,
        // it uncovers the needle at the centre and the level meter lit.
        SetWindowPos(about, nullptr, 700, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_TRUE(WaitUntil(
            [&] {
                const guitest::Screenshot editor = EditorPicture(dialog);
                return ShowsNeedleNearCentre(editor) && editor.at(72, 8) == kLedBlue;
            },
            5s));
        PostMessageA(about, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
    }
    PostMessageA(dialog, WM_SYSCOMMAND, 32, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(program->Window("About Tuner"), nullptr);

    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // Escape
    EXPECT_EQ(program->WaitForExit(), 0);
}

// The system menu switches to the precise tuner while the device records
// on: the dialog makes room for its larger editor, which shows the tone in
// tune. Its reference pitch moves the reading: a 440 Hz tone named against
// A4 = 442 Hz is 7.9 cents flat, a red needle 59 pixels left of the centre.
// And its own controls take the mouse.
TEST_F(TunerHostExeWithOneDevice, ThePreciseAnalysisTakesOverWhileRecordingAndTakesAReferencePitch)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return EditorReads(dialog, "F=439.9Hz", "A  (4) -0%"); }))
        << "the standard tuner shows no reading";
    // Without the precise analysis the reference entry does nothing.
    ASSERT_TRUE(SystemCommandReturns(dialog, kReferencePitchCommand))
        << "a dialog opened for the standard tuner";
    EXPECT_EQ(program->Window("Reference pitch"), nullptr);

    ASSERT_TRUE(SystemCommandReturns(dialog, kPreciseAnalysisCommand))
        << "switching opened a box: " << AnswerMessageBox();
    HWND combo = GetDlgItem(dialog, kComboId);
    EXPECT_EQ(ComboEntries(combo), std::vector<std::string>{testsupport::kGuitarDeviceName});
    EXPECT_FALSE(IsWindowEnabled(combo)) << "the device was offered again";
    // Its own editor, reading on from the same device without a pick.
    EXPECT_TRUE(WaitUntil([&] {
        return ShowsPreciseNeedleAt(EditorPicture(dialog), kPreciseCentreX, kNeedleInTune);
    })) << "the precise tuner shows no reading of its own";
    ExpectLaidOutBelowTheComboBox(dialog, kPreciseEditorWidth, kPreciseEditorHeight);
    Capture(dialog, true).writeImage("tunerhost-precise-440Hz.bmp");

    PostMessageA(dialog, WM_SYSCOMMAND, kReferencePitchCommand, 0);
    HWND reference = program->WaitForWindow("Reference pitch", "#32770");
    ASSERT_NE(reference, nullptr) << "no reference pitch dialog";
    HWND field = GetDlgItem(reference, kReferencePitchFieldId);
    EXPECT_EQ(FieldText(field), "440.0");
    // The arrows step by tenths: up twice, down once.
    RECT arrows{};
    GetWindowRect(GetDlgItem(reference, kReferencePitchArrowsId), &arrows);
    const int middle = (arrows.left + arrows.right) / 2;
    for (int y : {arrows.top + 2, arrows.top + 2, arrows.bottom - 3}) {
        ClickAt(middle, y);
    }
    EXPECT_TRUE(WaitUntil([&] { return FieldText(field) == "440.1"; }, 5s)) << FieldText(field);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("442"));
    PostMessageA(reference, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(reference); }));
    EXPECT_TRUE(WaitUntil([&] {
        const guitest::Screenshot editor = EditorPicture(dialog);
        return ShowsPreciseNeedleAt(editor, kPreciseCentreX - 59, kNeedleOutOfTune) &&
               editor.at(171, 8) == kLedBlue;
    })) << "the reference pitch did not move the reading";

    // The editor's own controls take the mouse: a wheel notch down over the
    // display box steps from "Needle and strobe" to "Needle", which leaves
    // the strobe's place grey.
    const auto strobeShown = [&] {
        const guitest::Screenshot editor = EditorPicture(dialog);
        int yellow = 0;
        for (int x = 30; x < 410; ++x) {
            yellow += editor.width >= kPreciseEditorWidth && editor.at(x, 96) == kScaleYellow;
        }
        return yellow > 0;
    };
    ASSERT_TRUE(strobeShown()) << "no strobe";
    HWND kitWindow = GetWindow(ChildOfClass(dialog, "TonewiseEditWnd"), GW_CHILD);
    ASSERT_NE(kitWindow, nullptr);
    POINT displayBox{300, 203};
    ClientToScreen(kitWindow, &displayBox);
    PostMessageA(kitWindow, WM_MOUSEWHEEL, WPARAM(uint16_t(int16_t(-WHEEL_DELTA))) << 16,
                 MAKELPARAM(displayBox.x, displayBox.y));
    EXPECT_TRUE(WaitUntil([&] { return !strobeShown(); })) << "the display did not change";
    EXPECT_EQ(EditorPicture(dialog).at(200, 96), kEditorGrey);

    // And back to the standard tuner, still on the same device, in a
    // dialog as high as its editor needs.
    ASSERT_TRUE(SystemCommandReturns(dialog, kPreciseAnalysisCommand));
    EXPECT_TRUE(WaitUntil([&] { return EditorReads(dialog, "F=439.9Hz", "A  (4) -0%"); }))
        << "the standard tuner shows no reading after switching back";
    ExpectLaidOutBelowTheComboBox(dialog, kEditorWidth, kEditorHeight);

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(TunerHostExeWithOneDevice, WithoutTunerDllBesideItSaysItCannotLoadTheModule)
{
    const std::string alone = TestDirectory() + "alone\\";
    CreateDirectoryA(alone.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((TestDirectory() + "tunerhost.exe").c_str(),
                          (alone + "tunerhost.exe").c_str(), FALSE));
    DeleteFileA((alone + "tuner.dll").c_str());
    program = std::make_unique<Program>(alone + "tunerhost.exe");
    ASSERT_TRUE(program->IsStarted());
    EXPECT_EQ(AnswerMessageBox(), "Could not load tuner module");
    EXPECT_EQ(program->WaitForExit(), 0);
}

// --- Run with one capture device, the screen at 192 dpi ---

class TunerHostExeAt192Dpi : public TunerHostExeWithOneDevice {
protected:
    void SetUp() override
    {
        TunerHostExeWithOneDevice::SetUp();
        HDC screen = GetDC(nullptr);
        const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        ASSERT_EQ(dotsPerInch, 192)
            << "the Wine prefix's LogPixels is not 192: run scripts/test-windows";
    }
};

// The dialog manager scales the dialog to the screen; the editor in it is
// at display scale 2, 480 x 226, and laid out by the same rule as at 96 dpi.
TEST_F(TunerHostExeAt192Dpi, ComesUpAtScale2WithTheEditorTwiceAsLargeAndLaidOutAsAt96Dpi)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog \"Tonewise\"";
    ExpectLaidOutBelowTheComboBox(dialog, 2 * kEditorWidth, 2 * kEditorHeight);

    const guitest::Screenshot expected = ExpectedLines("F=439.9Hz", "A  (4) -0%", 2);
    guitest::Screenshot editor;
    // The meter rises over a few idles: waited for with the rest.
    EXPECT_TRUE(WaitUntil([&] {
        editor = EditorPicture(dialog);
        return ShowsNeedleNearCentre(editor, 2) && LineReads(editor, expected, 10, 111, 2) &&
               LineReads(editor, expected, 130, 231, 2) &&
               editortest::atFramePixel(editor, 2, 72, 8) == kLedBlue;
    })) << "no green needle at the centre with F=439.9Hz and A  (4) -0% and the level meter lit"
           " at scale 2";
    editortest::expectNeedleNearCentre(editor, 2);
    EXPECT_EQ(editor.at(2 * 72 + 1, 2 * 8 + 1), kLedBlue) << "an LED's pixel is 2 x 2";
    EXPECT_EQ(editortest::atFramePixel(editor, 2, 239, 112), kEditorGrey);
    Capture(dialog, true).writeImage("tunerhost-440Hz@2x.bmp");

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

// --- Run with one capture device that stops after about 2 s ---

using TunerHostExeWithFailingDevice = TunerHostExeWithOneDevice;

TEST_F(TunerHostExeWithFailingDevice, SaysItStoppedShowsNotActiveAndOffersTheDevicesAgain)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return EditorReads(dialog, "F=439.9Hz", "A  (4) -0%"); }))
        << "no reading while the device plays 440 Hz";

    HWND box = program->WaitForWindow("tunerhost", "#32770");
    ASSERT_NE(box, nullptr) << "no word that the device stopped";
    EXPECT_EQ(TextOf(GetDlgItem(box, kMessageTextId)),
              std::string("Audio device \"") + testsupport::kGuitarDeviceName +
                  "\" stopped working: No audio arrived for 2 s");
    // Behind the box the editor says so instead of the last reading.
    EXPECT_TRUE(WaitUntil([&] { return EditorReads(dialog, "Not", "Active"); }))
        << "the reading of the stopped device is still shown";
    EXPECT_FALSE(ShowsNeedleNearCentre(EditorPicture(dialog)));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));

    // The box offers "-- Audio select --" and the device, enabled.
    HWND combo = GetDlgItem(dialog, kComboId);
    const std::vector<std::string> offered{"-- Audio select --", testsupport::kGuitarDeviceName};
    EXPECT_EQ(ComboEntries(combo), offered);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(combo));
    // Picked again, it records again.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), LPARAM(combo));
    EXPECT_TRUE(WaitUntil([&] { return EditorReads(dialog, "F=439.9Hz", "A  (4) -0%"); }))
        << "no reading from the device picked again";

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

// Per-monitor aware from its manifest (resource 1 of type RT_MANIFEST),
// which Windows reads when the program starts; Wine makes every program
// per-monitor aware, so nothing above would tell without it.
TEST_F(TunerHostExeAt192Dpi, DeclaresItselfPerMonitorAwareInItsManifest)
{
    HMODULE file = LoadLibraryExA((TestDirectory() + "tunerhost.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(file, found)));
    ASSERT_NE(bytes, nullptr);
    const std::string manifest(bytes, SizeofResource(file, found));
    FreeLibrary(file);
    for (const char* declaration :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
          "</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2, PerMonitor</dpiAwareness>"}) {
        EXPECT_NE(manifest.find(declaration), std::string::npos) << declaration;
    }
}

// --- Run without any capture device ---

using TunerHostExeWithNoDevices = TunerHostExe;

TEST_F(TunerHostExeWithNoDevices, SaysSoAfterOpeningTheEditorAndEnds)
{
    program = std::make_unique<Program>(TestDirectory() + "tunerhost.exe");
    ASSERT_TRUE(program->IsStarted());
    HWND box = program->WaitForWindow("tunerhost", "#32770");
    ASSERT_NE(box, nullptr) << "no error box";
    // The dialog exists, not shown yet, with the editor already in it.
    HWND dialog = program->Window("Tonewise");
    ASSERT_NE(dialog, nullptr);
    HWND editWnd = ChildOfClass(dialog, "TonewiseEditWnd");
    ASSERT_NE(editWnd, nullptr);
    EXPECT_NE(ChildOfClass(editWnd, "TonewiseEditorFrame"), nullptr);
    EXPECT_EQ(AnswerMessageBox(), "No audio input devices available");
    EXPECT_EQ(program->WaitForExit(), 0);
}

// --- Run with two capture devices: 440 Hz and 110 Hz ---

class TunerHostExeWithTwoDevices : public TunerHostExeWithOneDevice {};

TEST_F(TunerHostExeWithTwoDevices, OffersThemSortedUnderAudioSelectAndRecordsThePickedOne)
{
    HWND dialog = StartAndFindDialog();
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, kComboId);
    const std::vector<std::string> offered{"-- Audio select --", testsupport::kGuitarDeviceName,
                                           testsupport::kSecondDeviceName};
    EXPECT_EQ(ComboEntries(combo), offered);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(combo));
    // Nothing records until a device is picked; "-- Audio select --" picks none.
    std::this_thread::sleep_for(1s);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), LPARAM(combo));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(editortest::greenColumns(EditorPicture(dialog), 1, 60).empty());

    // The 110 Hz device: the lines read F=110.0Hz and an A two octaves down.
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), LPARAM(combo));
    const guitest::Screenshot expected = ExpectedLines("F=110.0Hz", "");
    EXPECT_TRUE(WaitUntil([&] {
        const guitest::Screenshot editor = EditorPicture(dialog);
        return ShowsNeedleNearCentre(editor) && LineReads(editor, expected, 10, 111);
    })) << "no reading of 110 Hz";
    // And the 440 Hz one, picked next.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), LPARAM(combo));
    const guitest::Screenshot a440 = ExpectedLines("F=439.9Hz", "A  (4) -0%");
    EXPECT_TRUE(WaitUntil([&] {
        const guitest::Screenshot editor = EditorPicture(dialog);
        return LineReads(editor, a440, 10, 111) && LineReads(editor, a440, 130, 231);
    })) << "no reading of 440 Hz after switching devices";

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
