// tuner.dll's editor as a Windows host sees it: loaded with LoadLibrary,
// opened into a plain top-level window of the test's own through
// effEditOpen, fed audio through processReplacing and pumped with
// effEditIdle every 100 ms of audio. The checks read the parent window's
// pixels through GDI and apply the same table as the X11 test
// (EditorPictureChecks.hpp); the editor's part of one picture is written to
// the test's working directory (editor-440Hz.bmp).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BackBuffer.hpp"
#include "EditorPictureChecks.hpp"
#include "PluginLoader.hpp"
#include "tuner/resources/TunerPalette.hpp"

using editortest::kHostColour;
using gui::CColor;
using vst2test::dispatch;

namespace {

using namespace tuner::palette;

constexpr int kSamplesPerIdle = 4410;
constexpr int kBlockFrames = 1024;
constexpr int kParentWidth = 300;
constexpr int kParentHeight = 150;
constexpr wchar_t kParentClass[] = L"TonewiseTestHost";

// Delivers every message waiting for this thread's windows (WM_PAINT too).
void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A host's top-level window: a client area of kParentWidth x kParentHeight
// in kHostColour.
class TestHostWindow {
public:
    TestHostWindow()
    {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hbrBackground =
                CreateSolidBrush(RGB(kHostColour.red, kHostColour.green, kHostColour.blue));
            windowClass.lpszClassName = kParentClass;
            return RegisterClassExW(&windowClass) != 0;
        }();
        if (!registered)
            return;
        RECT frame{0, 0, kParentWidth, kParentHeight};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        window = CreateWindowExW(0, kParentClass, L"Tonewise editor test", WS_OVERLAPPEDWINDOW, 0,
                                 0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window != nullptr) {
            ShowWindow(window, SW_SHOWNORMAL);
            UpdateWindow(window);
            pumpMessages();
        }
    }
    ~TestHostWindow() { destroy(); }
    TestHostWindow(const TestHostWindow&) = delete;
    TestHostWindow& operator=(const TestHostWindow&) = delete;

    HWND handle() const { return window; }

    void destroy()
    {
        if (window != nullptr)
            DestroyWindow(window);
        window = nullptr;
        pumpMessages();
    }

    std::vector<HWND> children() const
    {
        std::vector<HWND> found;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            found.push_back(child);
        return found;
    }

    // The client area's pixels as the screen shows them, children included.
    guitest::Screenshot screenshot() const
    {
        pumpMessages();
        GdiFlush();
        guitest::Screenshot shot;
        HDC source = GetDC(window);
        HDC memory = CreateCompatibleDC(source);
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = kParentWidth;
        format.bmiHeader.biHeight = -kParentHeight;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, kParentWidth, kParentHeight, source, 0, 0, SRCCOPY);
            GdiFlush();
            shot.width = kParentWidth;
            shot.height = kParentHeight;
            const auto* pixels = static_cast<const uint32_t*>(bits);
            for (int i = 0; i < kParentWidth * kParentHeight; ++i)
                shot.pixels.push_back(CColor{uint8_t(pixels[i] >> 16), uint8_t(pixels[i] >> 8),
                                             uint8_t(pixels[i]), 255});
            SelectObject(memory, previous);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(window, source);
        return shot;
    }

    // Shows a window over the whole client area, then takes it away: the
    // system asks what it covered to paint itself again.
    void coverAndUncover() const
    {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, origin.x,
                                     origin.y, kParentWidth, kParentHeight, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        pumpMessages();
        DestroyWindow(cover);
        pumpMessages();
    }

private:
    HWND window = nullptr;
};

// What a host does before it shows the editor: open, rate, block size, resume.
void prepareEffect(vst2::AEffect* effect)
{
    dispatch(effect, vst2::effOpen);
    dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, vst2::effSetBlockSize, 0, kBlockFrames);
    dispatch(effect, vst2::effMainsChanged, 0, 1);
}

class EditorWindowWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<TestHostWindow>();
        ASSERT_NE(parent->handle(), nullptr);
        library = std::make_unique<vst2test::PluginLibrary>("tuner.dll");
        ASSERT_TRUE(library->isLoaded()) << library->getError();
        vst2test::testHost().reset();
        effect = library->create(vst2test::testHostCallback);
        ASSERT_NE(effect, nullptr);
        prepareEffect(effect);
    }

    void TearDown() override
    {
        if (effect != nullptr) {
            dispatch(effect, vst2::effEditClose);
            dispatch(effect, vst2::effMainsChanged, 0, 0);
            dispatch(effect, vst2::effClose);
        }
        library.reset();
        parent.reset();
    }

    bool openEditor()
    {
        const bool opened = dispatch(effect, vst2::effEditOpen, 0, 0, parent->handle()) != 0;
        pumpMessages();
        return opened;
    }

    // idles x 100 ms of a 440 Hz sine (amplitude 0 is silence), each
    // followed by an idle, with the host's messages in between.
    void playAndIdle(float amplitude, int idles = 1)
    {
        std::vector<float> input(kBlockFrames);
        std::vector<float> output(kBlockFrames);
        for (int n = 0; n < idles; ++n) {
            for (int done = 0; done < kSamplesPerIdle;) {
                const int frames = std::min(kBlockFrames, kSamplesPerIdle - done);
                for (int i = 0; i < frames; ++i, ++sampleIndex)
                    input[size_t(i)] =
                        amplitude *
                        float(std::sin(2.0 * M_PI * 440.0 * double(sampleIndex) / 44100.0));
                float* inputs[] = {input.data()};
                float* outputs[] = {output.data()};
                effect->processReplacing(effect, inputs, outputs, frames);
                done += frames;
            }
            dispatch(effect, vst2::effEditIdle);
            pumpMessages();
        }
    }

    std::unique_ptr<TestHostWindow> parent;
    std::unique_ptr<vst2test::PluginLibrary> library;
    vst2::AEffect* effect = nullptr;
    long sampleIndex = 0;
};

TEST_F(EditorWindowWin32Test, ShowsA440HzToneAndKeepsTheNeedleThroughCoveringThenErasesItForSilence)
{
    vst2::ERect* rect = nullptr;
    ASSERT_NE(dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 240);
    EXPECT_EQ(rect->bottom - rect->top, 113);
    ASSERT_TRUE(openEditor());
    const std::vector<HWND> children = parent->children();
    ASSERT_EQ(children.size(), 1u);
    RECT childArea{};
    GetClientRect(children.front(), &childArea);
    EXPECT_EQ(childArea.right, 240);
    EXPECT_EQ(childArea.bottom, 113);

    playAndIdle(0.5f, 5);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, kParentWidth);
    EXPECT_TRUE(shot.writeImage("editor-440Hz.bmp", 240, 113));
    editortest::expectShowsA440HzTone(shot, 1);

    // Another window over the editor and away again: the window paints
    // itself from its buffer, needle included, before any idle.
    parent->coverAndUncover();
    editortest::expectNeedleNearCentre(parent->screenshot(), 1);

    playAndIdle(0.0f, 3);
    const guitest::Screenshot silent = parent->screenshot();
    editortest::expectShowsNoNeedle(silent, 1);
    // The meter sinks a tenth of its range per idle.
    EXPECT_EQ(silent.at(71 + 86, 8), kLedStripBlack);
    playAndIdle(0.0f, 8);
    EXPECT_EQ(parent->screenshot().at(72, 8), kLedStripBlack);
}

TEST_F(EditorWindowWin32Test, ClosingLeavesNoWindowAndOpeningAgainGivesTheSamePicture)
{
    ASSERT_TRUE(openEditor());
    dispatch(effect, vst2::effEditIdle);
    const guitest::Screenshot first = parent->screenshot();
    EXPECT_EQ(first.at(2, 2), kEditorGrey);
    dispatch(effect, vst2::effEditClose);
    pumpMessages();
    EXPECT_TRUE(parent->children().empty());

    ASSERT_TRUE(openEditor());
    dispatch(effect, vst2::effEditIdle);
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(parent->screenshot().pixels, first.pixels);

    // Unloaded with the editor closed, the module leaves no window behind.
    dispatch(effect, vst2::effEditClose);
    dispatch(effect, vst2::effClose);
    effect = nullptr;
    library.reset();
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(EditorWindowWin32Test, SurvivesAHostThatDestroysItsWindowBeforeClosingTheEditor)
{
    ASSERT_TRUE(openEditor());
    playAndIdle(0.5f, 4);
    parent->destroy();
    playAndIdle(0.5f, 2);
    playAndIdle(0.0f, 2);
    dispatch(effect, vst2::effEditClose);
    // And opens again into a new window.
    parent = std::make_unique<TestHostWindow>();
    ASSERT_TRUE(openEditor());
    playAndIdle(0.5f, 5);
    editortest::expectNeedleNearCentre(parent->screenshot(), 1);
}

}  // namespace
