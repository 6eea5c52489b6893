// tuner.so's editor as a host sees it, on a private X server: loaded with
// dlopen, opened into a plain X11 window of the test's own through
// effEditOpen, fed audio through processReplacing and pumped with
// effEditIdle every 100 ms of audio. The checks read screenshots of the
// parent window; the editor's part of one is written to the build tree
// (editor-440Hz.png, the picture in the README, and editor-440Hz@2x.png at
// display scale 2).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopScale.hpp"
#include "EditorPictureChecks.hpp"
#include "PluginLoader.hpp"
#include "ScreenDepth.hpp"
#include "X11TestWindow.hpp"
#include "tests/support/XvfbServer.hpp"
#include "tuner/resources/TunerPalette.hpp"

using gui::CColor;
using vst2test::dispatch;

namespace {

using namespace tuner::palette;
using editortest::expectNeedleNearCentre;
using editortest::greenColumns;
using editortest::kHostColour;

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

// GDK_SCALE for a display scale; unset (the desktop's default) for 1.
std::optional<std::string> gdkScaleFor(int scale)
{
    return scale == 1 ? std::nullopt : std::optional<std::string>(std::to_string(scale));
}

// The two text boxes, frame coordinates.
bool inTextBox(int x, int y)
{
    return y >= 85 && y < 105 && ((x >= 10 && x < 111) || (x >= 130 && x < 231));
}

class EditorWindowTest : public ::testing::Test {
protected:
    // The display scale the test runs the editor at.
    virtual int scale() const { return 1; }

    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        gdkScale = std::make_unique<guitest::ScopedEnvironment>("GDK_SCALE", gdkScaleFor(scale()));
        parent =
            std::make_unique<guitest::X11TestWindow>(300 * scale(), 150 * scale(), kHostColour);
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
        gdkScale.reset();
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

    CColor at(const guitest::Screenshot& shot, int x, int y) const
    {
        return editortest::atFramePixel(shot, scale(), x, y);
    }

    testsupport::XvfbServer server;
    std::unique_ptr<guitest::ScopedEnvironment> gdkScale;
    std::unique_ptr<guitest::X11TestWindow> parent;
    std::unique_ptr<vst2test::PluginLibrary> library;
    vst2::AEffect* effect = nullptr;
    int errorsBefore = 0;
    long sampleIndex = 0;
};

// The same editor at display scale 1 and 2 (GDK_SCALE): at scale 2 every
// frame coordinate below is a device coordinate doubled.
class EditorWindowAtScale : public EditorWindowTest, public ::testing::WithParamInterface<int> {
protected:
    int scale() const override { return GetParam(); }
};

TEST_P(EditorWindowAtScale, ShowsA440HzToneAndKeepsTheNeedleThroughCoveringThenErasesItForSilence)
{
    const int k = scale();
    vst2::ERect* rect = nullptr;
    ASSERT_NE(dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 240 * k);
    EXPECT_EQ(rect->bottom - rect->top, 113 * k);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(parent->children().size(), 1u);

    playAndIdle(0.5f, 5);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, 300 * k);
    const std::string picture = k == 1 ? "/editor-440Hz.png" : "/editor-440Hz@2x.png";
    EXPECT_TRUE(shot.writeImage(SCREENSHOT_DIR + picture, 240 * k, 113 * k));

    editortest::expectShowsA440HzTone(shot, k);

    // Another window over the editor and away again: the next idle shows
    // the needle again.
    parent->coverAndUncover(0, 0, 300, 150);
    playAndIdle(0.5f);
    expectNeedleNearCentre(parent->screenshot(), k);

    playAndIdle(0.0f, 3);
    const guitest::Screenshot silent = parent->screenshot();
    editortest::expectShowsNoNeedle(silent, k);
    // The meter sinks a tenth of its range per idle.
    EXPECT_EQ(at(silent, 71 + 86, 8), kLedStripBlack);
    playAndIdle(0.0f, 8);
    EXPECT_EQ(at(parent->screenshot(), 72, 8), kLedStripBlack);
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorWindowAtScale, ::testing::Values(1, 2));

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
    } while (greenColumns(shot, 1, 60).empty());
    expectNeedleNearCentre(shot, 1);
    editortest::expectWhiteTextOnBlack(shot, 1, 10, 111);
    editortest::expectWhiteTextOnBlack(shot, 1, 130, 231);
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
// whose screen has depth bits, at a display scale, read through its own
// window's visual; empty when no window could be opened.
guitest::Screenshot editorPictureOnScreen(int depth, int scale = 1)
{
    guitest::ScopedEnvironment gdkScale("GDK_SCALE", gdkScaleFor(scale));
    testsupport::XvfbServer server;
    const ::testing::AssertionResult started = server.Start(depth);
    if (!started) {
        ADD_FAILURE() << started.message();
        return {};
    }
    guitest::X11TestWindow parent(300 * scale, 150 * scale, kHostColour);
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
        picture = parent.screenshotOfChild(240 * scale, 113 * scale);
        dispatch(effect, vst2::effEditClose);
    }
    dispatch(effect, vst2::effMainsChanged, 0, 0);
    dispatch(effect, vst2::effClose);
    return picture;
}

// At scale 2 each frame pixel is a 2 x 2 block of the picture at scale 1,
// except inside the text boxes, whose text is drawn with a larger font.
TEST(EditorWindowAtScale2, IsThePictureAtScale1WithEveryPixelDoubledOutsideTheText)
{
    const guitest::Screenshot reference = editorPictureOnScreen(24);
    ASSERT_EQ(reference.width, 240);
    ASSERT_EQ(reference.at(119, 60), kNeedleInTune) << "the reference shows the needle";
    const guitest::Screenshot scaled = editorPictureOnScreen(24, 2);
    ASSERT_EQ(scaled.width, 480);
    ASSERT_EQ(scaled.height, 226);
    int compared = 0;
    for (int y = 0; y < 113; ++y) {
        for (int x = 0; x < 240; ++x) {
            if (inTextBox(x, y))
                continue;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx)
                    ASSERT_EQ(scaled.at(2 * x + dx, 2 * y + dy), reference.at(x, y))
                        << "frame pixel " << x << ", " << y;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 240 * 113 - 2 * 101 * 20 - 1);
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
