// tuner.so's editor as a host sees it, on a private X server: loaded with
// dlopen, opened into a plain X11 window of the test's own through
// effEditOpen, fed audio through processReplacing and pumped with
// effEditIdle every 100 ms of audio. The checks read screenshots of the
// parent window; the editor's part of one is written to the build tree
// (editor-440Hz.png, the picture in the README).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "ScreenDepth.hpp"
#include "X11TestWindow.hpp"
#include "tests/support/XvfbServer.hpp"
#include "tuner/resources/TunerPalette.hpp"

using gui::CColor;
using vst2test::dispatch;

namespace {

using namespace tuner::palette;

constexpr CColor kHostColour{40, 60, 90, 255};
constexpr int kSamplesPerIdle = 4410;
constexpr int kBlockFrames = 1024;

int openFileDescriptors()
{
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr)
            ++count;
        closedir(fds);
    }
    return count;
}

// What a host does before it shows the editor: open, rate, block size, resume.
void prepareEffect(vst2::AEffect* effect)
{
    dispatch(effect, vst2::effOpen);
    dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, vst2::effSetBlockSize, 0, kBlockFrames);
    dispatch(effect, vst2::effMainsChanged, 0, 1);
}

// 100 ms of a 440 Hz sine (amplitude 0 is silence) in host blocks from
// sample sampleIndex on, then an idle.
void playAndIdleOnce(vst2::AEffect* effect, float amplitude, long& sampleIndex)
{
    std::vector<float> input(kBlockFrames);
    std::vector<float> output(kBlockFrames);
    for (int done = 0; done < kSamplesPerIdle;) {
        const int frames = std::min(kBlockFrames, kSamplesPerIdle - done);
        for (int i = 0; i < frames; ++i, ++sampleIndex)
            input[size_t(i)] =
                amplitude * float(std::sin(2.0 * M_PI * 440.0 * double(sampleIndex) / 44100.0));
        float* inputs[] = {input.data()};
        float* outputs[] = {output.data()};
        effect->processReplacing(effect, inputs, outputs, frames);
        done += frames;
    }
    dispatch(effect, vst2::effEditIdle);
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        parent = std::make_unique<guitest::X11TestWindow>(300, 150, kHostColour);
        ASSERT_TRUE(parent->isOpen());
        library = std::make_unique<vst2test::PluginLibrary>(TUNER_PLUGIN_PATH);
        ASSERT_TRUE(library->isLoaded()) << library->getError();
        vst2test::testHost().reset();
        effect = library->create(vst2test::testHostCallback);
        ASSERT_NE(effect, nullptr);
        prepareEffect(effect);
        errorsBefore = guitest::X11TestWindow::errorCount();
    }

    void TearDown() override
    {
        if (effect != nullptr) {
            dispatch(effect, vst2::effEditClose);
            dispatch(effect, vst2::effMainsChanged, 0, 0);
            dispatch(effect, vst2::effClose);
        }
        library.reset();
        EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
    }

    bool openEditor()
    {
        return dispatch(effect, vst2::effEditOpen, 0, 0, parent->asParentPointer()) != 0;
    }

    // idles x 100 ms of a 440 Hz sine, each followed by an idle.
    void playAndIdle(float amplitude, int idles = 1)
    {
        for (int n = 0; n < idles; ++n)
            playAndIdleOnce(effect, amplitude, sampleIndex);
        parent->sync();
    }

    // The columns of row y between 100 and 140 that show the needle green.
    static std::vector<int> greenColumns(const guitest::Screenshot& shot, int y)
    {
        std::vector<int> columns;
        for (int x = 100; x < 140; ++x) {
            if (shot.at(x, y) == kNeedleInTune)
                columns.push_back(x);
        }
        return columns;
    }

    static void expectNeedleNearCentre(const guitest::Screenshot& shot)
    {
        for (int y : {40, 60, 76}) {
            const std::vector<int> columns = greenColumns(shot, y);
            ASSERT_EQ(columns.size(), 3u) << "row " << y;
            EXPECT_EQ(columns[2] - columns[0], 2) << "row " << y;
            EXPECT_NEAR(columns[1], 120, 1) << "row " << y;
        }
    }

    // A text box: blue frame, black inside, some white text.
    static void expectWhiteTextOnBlack(const guitest::Screenshot& shot, int left, int right)
    {
        EXPECT_EQ(shot.at(left, 85), kTextFrameColor);
        EXPECT_EQ(shot.at(right - 1, 104), kTextFrameColor);
        int white = 0;
        int black = 0;
        for (int y = 86; y < 104; ++y) {
            for (int x = left + 1; x < right - 1; ++x) {
                white += shot.at(x, y) == kTextColor;
                black += shot.at(x, y) == kTextBackColor;
            }
        }
        EXPECT_GT(white, 20) << "box at " << left;
        EXPECT_GT(black, 1000) << "box at " << left;
    }

    testsupport::XvfbServer server;
    std::unique_ptr<guitest::X11TestWindow> parent;
    std::unique_ptr<vst2test::PluginLibrary> library;
    vst2::AEffect* effect = nullptr;
    int errorsBefore = 0;
    long sampleIndex = 0;
};

TEST_F(EditorWindowTest, ShowsA440HzToneAndKeepsTheNeedleThroughCoveringThenErasesItForSilence)
{
    vst2::ERect* rect = nullptr;
    ASSERT_NE(dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 240);
    EXPECT_EQ(rect->bottom - rect->top, 113);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(parent->children().size(), 1u);

    playAndIdle(0.5f, 5);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, 300);
    EXPECT_TRUE(shot.writePng(SCREENSHOT_DIR "/editor-440Hz.png", 240, 113));

    // The grey background, and the host's window beyond the editor.
    EXPECT_EQ(shot.at(2, 2), kEditorGrey);
    EXPECT_EQ(shot.at(239, 112), kEditorGrey);
    EXPECT_EQ(shot.at(5, 50), kEditorGrey);
    EXPECT_EQ(shot.at(260, 50), kHostColour);
    // The scale in its frame: yellow field, grey centre line above the
    // needle, the -50 end tick, the black top edge.
    EXPECT_EQ(shot.at(50, 60), kScaleYellow);
    EXPECT_EQ(shot.at(120, 25), kEditorGrey);
    EXPECT_EQ(shot.at(20, 28), kScaleInk);
    EXPECT_EQ(shot.at(60, 18), kNeedleMeterFrame);
    // The needle: a green column three pixels wide at the centre.
    expectNeedleNearCentre(shot);
    // The level meter: -6 dB lights LEDs up to the yellow ones.
    EXPECT_EQ(shot.at(72, 8), kLedBlue);
    EXPECT_EQ(shot.at(71 + 86, 8), kLedYellow);
    EXPECT_EQ(shot.at(71 + 96, 8), kLedStripBlack);
    expectWhiteTextOnBlack(shot, 10, 111);
    expectWhiteTextOnBlack(shot, 130, 231);

    // Another window over the editor and away again: the next idle shows
    // the needle again.
    parent->coverAndUncover(0, 0, 300, 150);
    playAndIdle(0.5f);
    expectNeedleNearCentre(parent->screenshot());

    playAndIdle(0.0f, 3);
    const guitest::Screenshot silent = parent->screenshot();
    EXPECT_TRUE(greenColumns(silent, 60).empty());
    EXPECT_EQ(silent.at(118, 60), kScaleYellow);
    EXPECT_EQ(silent.at(120, 60), kEditorGrey);
    // The meter sinks a tenth of its range per idle.
    EXPECT_EQ(silent.at(71 + 86, 8), kLedStripBlack);
    playAndIdle(0.0f, 8);
    EXPECT_EQ(parent->screenshot().at(72, 8), kLedStripBlack);
}

// The window after every idle: from the idle whose readout first shows the
// needle, the lines of that readout are on screen beside it, never those
// of the readout before (empty here).
TEST_F(EditorWindowTest, ShowsTheNeedleAndTheLinesOfOneReadoutInOnePicture)
{
    ASSERT_TRUE(openEditor());
    int idles = 0;
    guitest::Screenshot shot;
    do {
        ASSERT_LT(++idles, 10) << "no needle after ten idles of a 440 Hz tone";
        playAndIdle(0.5f);
        shot = parent->screenshot();
    } while (greenColumns(shot, 60).empty());
    expectNeedleNearCentre(shot);
    expectWhiteTextOnBlack(shot, 10, 111);
    expectWhiteTextOnBlack(shot, 130, 231);
}

TEST_F(EditorWindowTest, ClosingAndUnloadingLeaveNoWindowAndNoConnectionBehind)
{
    const int descriptorsBefore = openFileDescriptors();
    ASSERT_TRUE(openEditor());
    playAndIdle(0.5f, 2);
    EXPECT_GT(openFileDescriptors(), descriptorsBefore) << "the editor has its own connection";
    dispatch(effect, vst2::effEditClose);
    parent->sync();
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(openFileDescriptors(), descriptorsBefore);

    // Opened again, it gives the same picture.
    ASSERT_TRUE(openEditor());
    playAndIdle(0.5f, 2);
    EXPECT_EQ(parent->children().size(), 1u);
    dispatch(effect, vst2::effEditClose);
    dispatch(effect, vst2::effClose);
    effect = nullptr;
    library.reset();
    parent->sync();
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(openFileDescriptors(), descriptorsBefore);
}

TEST_F(EditorWindowTest, OpeningAgainGivesTheSamePicture)
{
    ASSERT_TRUE(openEditor());
    dispatch(effect, vst2::effEditIdle);
    parent->sync();
    const guitest::Screenshot first = parent->screenshot();
    dispatch(effect, vst2::effEditClose);
    ASSERT_TRUE(openEditor());
    dispatch(effect, vst2::effEditIdle);
    parent->sync();
    EXPECT_EQ(parent->screenshot().pixels, first.pixels);
}

TEST_F(EditorWindowTest, SurvivesAHostThatDestroysItsWindowBeforeClosingTheEditor)
{
    ASSERT_TRUE(openEditor());
    playAndIdle(0.5f, 4);
    parent->destroy();
    playAndIdle(0.5f, 2);
    playAndIdle(0.0f, 2);
    dispatch(effect, vst2::effEditClose);
}

// The editor after half a second of a 440 Hz tone on a private X server
// whose screen has depth bits, read through its own window's visual; empty
// when no window could be opened.
guitest::Screenshot editorPictureOnScreen(int depth)
{
    testsupport::XvfbServer server;
    const ::testing::AssertionResult started = server.Start(depth);
    if (!started) {
        ADD_FAILURE() << started.message();
        return {};
    }
    guitest::X11TestWindow parent(300, 150, kHostColour);
    vst2test::PluginLibrary library(TUNER_PLUGIN_PATH);
    vst2::AEffect* effect = library.create(vst2test::testHostCallback);
    if (!parent.isOpen() || effect == nullptr) {
        ADD_FAILURE() << "no host window or no effect";
        return {};
    }
    prepareEffect(effect);
    guitest::Screenshot picture;
    if (dispatch(effect, vst2::effEditOpen, 0, 0, parent.asParentPointer()) != 0) {
        long sampleIndex = 0;
        for (int n = 0; n < 5; ++n)
            playAndIdleOnce(effect, 0.5f, sampleIndex);
        parent.sync();
        picture = parent.screenshotOfChild(240, 113);
        dispatch(effect, vst2::effEditClose);
    }
    dispatch(effect, vst2::effMainsChanged, 0, 0);
    dispatch(effect, vst2::effClose);
    return picture;
}

using guitest::depthName;
using guitest::ScreenDepth;

class EditorWindowOnScreenDepth : public ::testing::TestWithParam<ScreenDepth> {};

// A deep-colour (30-bit) or 16-bit screen shows the picture of a 24-bit
// screen, every pixel as near as the screen's levels allow.
TEST_P(EditorWindowOnScreenDepth, ShowsThePictureOfA24BitScreen)
{
    const ScreenDepth screen = GetParam();
    const guitest::Screenshot reference = editorPictureOnScreen(24);
    ASSERT_EQ(reference.width, 240);
    ASSERT_EQ(reference.at(2, 2), kEditorGrey);
    ASSERT_EQ(reference.at(119, 60), kNeedleInTune) << "the reference shows the needle";

    const guitest::Screenshot picture = editorPictureOnScreen(screen.depth);
    ASSERT_EQ(picture.width, 240) << "no editor window on a " << screen.depth << "-bit screen";
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < 113; ++y) {
        for (int x = 0; x < 240; ++x) {
            const CColor want = reference.at(x, y);
            const CColor got = picture.at(x, y);
            const int difference =
                std::max({std::abs(want.red - got.red), std::abs(want.green - got.green),
                          std::abs(want.blue - got.blue)});
            if (difference > worst) {
                worst = difference;
                worstX = x;
                worstY = y;
            }
        }
    }
    EXPECT_LE(worst, screen.tolerance) << "at " << worstX << ", " << worstY;
}

// 5-6-5 bits: half of 255 / 31; 10 bits: exact after rounding.
INSTANTIATE_TEST_SUITE_P(Screens, EditorWindowOnScreenDepth,
                         ::testing::Values(ScreenDepth{16, 5}, ScreenDepth{30, 1}), depthName);

}  // namespace
