// tuner.dll's editor as a Windows host sees it: loaded with LoadLibrary,
// opened into a plain top-level window of the test's own through
// effEditOpen, fed audio through processReplacing and pumped with
// effEditIdle every 100 ms of audio. The checks read the parent window's
// pixels through GDI and apply the same table as the X11 test
// (EditorPictureChecks.hpp); the editor's part of one picture is written to
// the test's working directory (editor-440Hz.bmp, at display scale 2
// editor-440Hz@2x.bmp).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "BackBuffer.hpp"
#include "EditorPictureChecks.hpp"
#include "gui/DisplayScale.hpp"
#include "PluginLoader.hpp"
#include "tuner/resources/TunerPalette.hpp"

using editortest::kHostColour;
using gui::CColor;
using vst2test::dispatch;

namespace {

using namespace tuner::palette;

constexpr int kSamplesPerIdle = 4410;
constexpr int kBlockFrames = 1024;
constexpr int kParentWidth = 300;  // at display scale 1
constexpr int kParentHeight = 150;
constexpr wchar_t kParentClass[] = L"TonewiseTestHost";
constexpr intptr_t kDpiUnaware = -1;  // DPI_AWARENESS_CONTEXT_UNAWARE

// Delivers every message waiting for this thread's windows (WM_PAINT too).
void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The screen's dots per inch as this thread sees it.
int screenDotsPerInch()
{
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dotsPerInch;
}

// Makes the thread's windows of another DPI awareness while it lives, as a
// host does that is not DPI-aware (SetThreadDpiAwarenessContext, from
// user32 where it has it).
class ScopedThreadDpiAwareness {
public:
    explicit ScopedThreadDpiAwareness(intptr_t awarenessContext)
    {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (user32 != nullptr)
            setContext = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(
                GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
        if (setContext != nullptr)
            previous = setContext(reinterpret_cast<HANDLE>(awarenessContext));
    }
    ~ScopedThreadDpiAwareness()
    {
        if (previous != nullptr)
            setContext(previous);
    }
    ScopedThreadDpiAwareness(const ScopedThreadDpiAwareness&) = delete;
    ScopedThreadDpiAwareness& operator=(const ScopedThreadDpiAwareness&) = delete;

    bool isSet() const { return previous != nullptr; }

private:
    using SetContext = HANDLE(WINAPI*)(HANDLE);
    SetContext setContext = nullptr;
    HANDLE previous = nullptr;
};

// A host's top-level window: a client area of kParentWidth x kParentHeight
// times scale in kHostColour.
class TestHostWindow {
public:
    explicit TestHostWindow(int scale = 1)
        : width(kParentWidth * scale), height(kParentHeight * scale)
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
        RECT frame{0, 0, width, height};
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
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
            GdiFlush();
            shot.width = width;
            shot.height = height;
            const auto* pixels = static_cast<const uint32_t*>(bits);
            for (int i = 0; i < width * height; ++i)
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
                                     origin.y, width, height, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        pumpMessages();
        DestroyWindow(cover);
        pumpMessages();
    }

private:
    int width;
    int height;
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
        parent = std::make_unique<TestHostWindow>(parentScale());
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

    // The display scale the parent window is made for.
    virtual int parentScale() const { return 1; }

    // The editor's size as effEditGetRect gives it, {0, 0} for none.
    std::pair<int, int> editorSize() const
    {
        vst2::ERect* rect = nullptr;
        if (dispatch(effect, vst2::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
            return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }

    // The client size of the editor's window, the parent's one child.
    std::pair<int, int> editorWindowSize() const
    {
        const std::vector<HWND> children = parent->children();
        RECT area{};
        if (children.size() != 1 || !GetClientRect(children.front(), &area))
            return {0, 0};
        return {area.right, area.bottom};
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

// The screen at 192 dpi (LogPixels 192 in the Wine prefix this suite runs
// in, see CMakeLists.txt). The window of a per-monitor aware host is then at
// 192 dpi and the editor opens in it at display scale 2, 480 x 226; the
// window of a host that is not DPI-aware is at 96 dpi (the system enlarges
// it) and the editor in it at scale 1, whatever the screen.
class EditorWindowWin32At192Dpi : public EditorWindowWin32Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(screenDotsPerInch(), 192)
            << "the Wine prefix's LogPixels is not 192: run scripts/test-windows";
        EditorWindowWin32Test::SetUp();
    }

    int parentScale() const override { return 2; }
};

TEST_F(EditorWindowWin32At192Dpi, OpensAtScale2WithEveryFramePixelTwiceAsLarge)
{
    EXPECT_EQ(editorSize(), std::pair(480, 226)) << "before opening";
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editorWindowSize(), std::pair(480, 226));
    EXPECT_EQ(editorSize(), std::pair(480, 226)) << "open";

    playAndIdle(0.5f, 5);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, 2 * kParentWidth);
    EXPECT_TRUE(shot.writeImage("editor-440Hz@2x.bmp", 480, 226));
    editortest::expectShowsA440HzTone(shot, 2);

    parent->coverAndUncover();
    editortest::expectNeedleNearCentre(parent->screenshot(), 2);

    playAndIdle(0.0f, 3);
    editortest::expectShowsNoNeedle(parent->screenshot(), 2);
}

// A host that is not DPI-aware does all its work in that awareness: it sees
// a screen at 96 dpi, and so does the editor in its window.
TEST_F(EditorWindowWin32At192Dpi, OpensAtScale1InTheWindowOfAHostThatIsNotDpiAware)
{
    ScopedThreadDpiAwareness unaware(kDpiUnaware);
    ASSERT_TRUE(unaware.isSet()) << "no SetThreadDpiAwarenessContext";
    parent = std::make_unique<TestHostWindow>(1);
    ASSERT_NE(parent->handle(), nullptr);
    EXPECT_EQ(editorSize(), std::pair(240, 113)) << "before opening";
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editorSize(), std::pair(240, 113));
    EXPECT_EQ(editorWindowSize(), std::pair(240, 113));

    playAndIdle(0.5f, 5);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, kParentWidth);
    editortest::expectShowsA440HzTone(shot, 1);
    dispatch(effect, vst2::effEditClose);
    parent.reset();
}

// The scale the kit reads for the window it opens in is that window's: a
// window made while the thread is not DPI-aware is at 96 dpi on the same
// screen. Without a window it is the screen's.
TEST_F(EditorWindowWin32At192Dpi, TheDisplayScaleIsTheParentWindowsNotTheScreens)
{
    HWND unawareWindow = nullptr;
    {
        ScopedThreadDpiAwareness unaware(kDpiUnaware);
        ASSERT_TRUE(unaware.isSet()) << "no SetThreadDpiAwarenessContext";
        unawareWindow = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ASSERT_NE(unawareWindow, nullptr);
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);
    const struct {
        const char* window;
        HWND handle;
        int32_t scale;
    } cases[] = {
        {"a per-monitor aware window", parent->handle(), 2},
        {"a window that is not DPI-aware", unawareWindow, 1},
        {"none", nullptr, 2},
        {"a destroyed one", gone, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::queryDisplayScaleForWindow(c.handle), c.scale) << c.window;
    DestroyWindow(unawareWindow);
}

}  // namespace
