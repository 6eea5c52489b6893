// The tuner's editor window, headless (a null parent): its layout, what
// each idle shows for a tone, silence and an inactive analyzer, and its
// life across open and close. Audio goes in through the effect as a host
// sends it; the picture is read from the frame's back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BackBuffer.hpp"
#if !defined(_WIN32)
#include "DesktopScale.hpp"
#endif
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"
#include "gui/CVuMeter.hpp"
#include "tuner/editor/CNeedleMeter.hpp"
#include "tuner/editor/TunerEditor.hpp"
#include "tuner/effect/TunerEffect.hpp"
#include "tuner/resources/TunerPalette.hpp"

using gui::CColor;
using gui::CRect;
using guitest::allPixels;
using guitest::changedArea;
using guitest::pixelAt;

namespace {

constexpr float kSampleRateHz = 44100.0f;
constexpr int kSamplesPerIdle = 4410;  // a host's 100 ms idle timer
using namespace tuner::palette;

class TunerEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        effect = new tuner::TunerEffect(nullptr);
        editor = static_cast<tuner::TunerEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isUsable());
    }
    void TearDown() override { delete effect; }  // deletes the editor too

    void openHeadless() { ASSERT_TRUE(editor->open(nullptr)); }

    // 100 ms of a sine (or silence) in blocks of 441 frames, then one idle.
    void feedAndIdle(float amplitude, float frequencyHz = 440.0f)
    {
        std::vector<float> block(441);
        for (int done = 0; done < kSamplesPerIdle; done += int(block.size())) {
            for (size_t i = 0; i < block.size(); ++i, ++sampleIndex)
                block[i] =
                    amplitude *
                    float(std::sin(2.0 * M_PI * frequencyHz * double(sampleIndex) / kSampleRateHz));
            float* channels[] = {block.data()};
            effect->processReplacing(channels, channels, int32_t(block.size()));
        }
        editor->idle();
    }

    gui::CFrame* frame() const { return editor->getFrame(); }
    gui::CVuMeter* levelMeter() const { return static_cast<gui::CVuMeter*>(frame()->getView(0)); }
    tuner::CNeedleMeter* needle() const
    {
        return static_cast<tuner::CNeedleMeter*>(frame()->getView(1));
    }
    gui::CTextEdit* frequencyLine() const
    {
        return static_cast<gui::CTextEdit*>(frame()->getView(2));
    }
    gui::CTextEdit* noteLine() const { return static_cast<gui::CTextEdit*>(frame()->getView(3)); }

    tuner::TunerEffect* effect = nullptr;
    tuner::TunerEditor* editor = nullptr;
    long sampleIndex = 0;
};

TEST_F(TunerEditorTest, ANewEditorIsClosedWithNothingMeasuredAndTheBackgroundsSize)
{
    EXPECT_FALSE(editor->isOpened());
    EXPECT_EQ(editor->getInputLevel(), 0.0f);
    EXPECT_EQ(editor->getShownFrequency(), 0.0f);
    vst2::ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 240);
    EXPECT_EQ(rect->bottom, 113);
}

#if !defined(_WIN32)
// The desktop's scale (here GDK_SCALE) multiplies the size a host is told
// and the frame's pixels, never the layout; the open window keeps the scale
// it was opened with.
TEST_F(TunerEditorTest, ReportsAndOpensAtTheDesktopsScaleUntilClosed)
{
    for (int scale : {2, 3}) {
        guitest::ScopedEnvironment gdkScale("GDK_SCALE", std::to_string(scale));
        vst2::ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->right - rect->left, 240 * scale);
        EXPECT_EQ(rect->bottom - rect->top, 113 * scale);

        openHeadless();
        EXPECT_EQ(frame()->getScale(), scale);
        EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 240, 113));
        EXPECT_EQ(needle()->getViewSize(), CRect(10, 18, 231, 78));
        EXPECT_EQ(frame()->getBackBuffer()->getWidth(), 240 * scale);
        EXPECT_EQ(frame()->getBackBuffer()->getHeight(), 113 * scale);
        {
            guitest::ScopedEnvironment changed("GDK_SCALE", "1");
            ASSERT_TRUE(editor->getRect(&rect));
            EXPECT_EQ(rect->right, 240 * scale) << "the open window's size";
        }
        editor->close();
    }
    guitest::ScopedEnvironment gdkScale("GDK_SCALE", "1");
    vst2::ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 240);
    EXPECT_EQ(rect->bottom, 113);
}
#endif

TEST_F(TunerEditorTest, OpensTheFourControlsInTheirPlacesAndOrder)
{
    openHeadless();
    EXPECT_TRUE(editor->isOpened());
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 240, 113));
    ASSERT_EQ(frame()->getNbViews(), 4);
    EXPECT_EQ(levelMeter()->getViewSize(), CRect(71, 5, 171, 13));
    EXPECT_EQ(levelMeter()->getNbLed(), 20);
    EXPECT_EQ(needle()->getViewSize(), CRect(10, 18, 231, 78));
    EXPECT_EQ(needle()->getListener(), nullptr);
    EXPECT_EQ(needle()->getTag(), 0);
    EXPECT_EQ(frequencyLine()->getViewSize(), CRect(10, 85, 111, 105));
    EXPECT_EQ(noteLine()->getViewSize(), CRect(130, 85, 231, 105));
    for (gui::CTextEdit* line : {frequencyLine(), noteLine()}) {
        EXPECT_EQ(line->getListener(), editor);
        EXPECT_EQ(line->getTag(), 0);
        EXPECT_STREQ(line->getText(), "");
        EXPECT_EQ(line->getStyle(), 0);
        EXPECT_EQ(line->getBackground(), nullptr);
        EXPECT_EQ(line->getFont(), gui::kNormalFontVeryBig);
        EXPECT_EQ(line->getHoriAlign(), gui::kLeftText);
        EXPECT_EQ(line->getFontColor(), kTextColor);
        EXPECT_EQ(line->getBackColor(), kTextBackColor);
        EXPECT_EQ(line->getFrameColor(), kTextFrameColor);
        EXPECT_FALSE(line->getMouseEnabled());
    }
}

TEST_F(TunerEditorTest, ShowsA440HzToneAsTextNeedleAndLevel)
{
    openHeadless();
    for (int i = 0; i < 3; ++i)
        feedAndIdle(0.5f);
    EXPECT_STREQ(frequencyLine()->getText(), "F=439.9Hz");
    EXPECT_STREQ(noteLine()->getText(), "A  (4) -0%");
    EXPECT_NEAR(editor->getShownFrequency(), 439.9f, 0.05f);
    // About 99.6 cents above G#: a hair below A, one pixel left of centre.
    ASSERT_TRUE(needle()->isNeedleShown());
    EXPECT_EQ(needle()->getNeedleX(), 119);
    for (int y = 36; y < 77; ++y)
        for (int x = 118; x <= 120; ++x)
            ASSERT_EQ(pixelAt(frame()->getBackBuffer(), x, y), kNeedleInTune) << x << ", " << y;

    // The meter of the same readout, in the same picture: amplitude 0.5 is
    // -6 dB, 0.9 of the meter, 18 of 20 LEDs.
    EXPECT_NEAR(levelMeter()->getValue(), 0.9f, 1e-3f);
    EXPECT_EQ(levelMeter()->getLitLeds(), 18);
    EXPECT_EQ(pixelAt(frame()->getBackBuffer(), 71 + 86, 8), kLedYellow) << "LED 18 lit";
    EXPECT_EQ(pixelAt(frame()->getBackBuffer(), 71 + 91, 8), kLedStripBlack) << "LED 19 not";
}

TEST_F(TunerEditorTest, SilenceAfterAToneErasesTheNeedleAndShowsNoSignal)
{
    openHeadless();
    editor->idle();
    const auto scaleOnly = allPixels(frame()->getBackBuffer());
    for (int i = 0; i < 3; ++i)
        feedAndIdle(0.5f);
    ASSERT_TRUE(needle()->isNeedleShown());
    for (int i = 0; i < 3; ++i)
        feedAndIdle(0.0f);
    EXPECT_FALSE(needle()->isNeedleShown());
    EXPECT_STREQ(frequencyLine()->getText(), "No");
    EXPECT_STREQ(noteLine()->getText(), "Signal");
    EXPECT_EQ(editor->getShownFrequency(), 0.0f);
    // The needle's column shows the scale again, pixel for pixel.
    const auto now = allPixels(frame()->getBackBuffer());
    for (int y = 18; y < 79; ++y)
        for (int x = 100; x < 140; ++x)
            ASSERT_EQ(now[size_t(y) * 240 + size_t(x)], scaleOnly[size_t(y) * 240 + size_t(x)])
                << x << ", " << y;
}

TEST_F(TunerEditorTest, AnInactiveAnalyzerShowsNotActiveAtEveryIdle)
{
    openHeadless();
    effect->suspend();
    editor->idle();
    EXPECT_STREQ(frequencyLine()->getText(), "Not");
    EXPECT_STREQ(noteLine()->getText(), "Active");
    editor->reportInputLevel(0.1f);
    editor->idle();
    EXPECT_NEAR(levelMeter()->getValue(), 0.6667f, 1e-3f) << "the meter still moves";
}

TEST_F(TunerEditorTest, AnIdleWhileClosedKeepsTheLevelAndTheFirstIdleAfterOpeningMapsIt)
{
    editor->reportInputLevel(0.01f);
    editor->idle();
    EXPECT_EQ(editor->getInputLevel(), 0.01f);
    openHeadless();
    EXPECT_EQ(levelMeter()->getValue(), 0.01f) << "unmapped until the first idle";
    editor->idle();
    EXPECT_EQ(editor->getInputLevel(), 0.0f);
    EXPECT_NEAR(levelMeter()->getValue(), 0.3333f, 1e-3f);
}

TEST_F(TunerEditorTest, AnUnchangedReadingRepaintsNeitherTextLine)
{
    openHeadless();
    for (int i = 0; i < 4; ++i)
        feedAndIdle(0.5f);
    ASSERT_STREQ(frequencyLine()->getText(), "F=439.9Hz");
    editor->idle();  // paints the last texts
    const auto before = allPixels(frame()->getBackBuffer());
    feedAndIdle(0.5f);  // the same reading again
    EXPECT_FALSE(frequencyLine()->isDirty());
    EXPECT_FALSE(noteLine()->isDirty());
    editor->idle();
    // Only the level meter's row may change.
    const CRect changed = changedArea(before, allPixels(frame()->getBackBuffer()), 240);
    EXPECT_TRUE(changed.isEmpty() || changed.bottom <= 13) << changed.bottom;
}

TEST_F(TunerEditorTest, OpeningClosingAndOpeningAgainGivesTheSameWindow)
{
    openHeadless();
    editor->idle();
    const auto first = allPixels(frame()->getBackBuffer());
    editor->close();
    EXPECT_FALSE(editor->isOpened());
    EXPECT_EQ(editor->getFrame(), nullptr);
    openHeadless();
    editor->idle();
    EXPECT_EQ(allPixels(frame()->getBackBuffer()), first);
    EXPECT_EQ(frame()->getNbViews(), 4);
}

TEST_F(TunerEditorTest, OpeningAnOpenEditorRebuildsTheWindow)
{
    openHeadless();
    openHeadless();
    EXPECT_TRUE(editor->isOpened());
    EXPECT_EQ(frame()->getNbViews(), 4);
}

TEST_F(TunerEditorTest, ShowStatusWhileClosedOnlyClearsTheShownFrequency)
{
    openHeadless();
    for (int i = 0; i < 3; ++i)
        feedAndIdle(0.5f);
    ASSERT_GT(editor->getShownFrequency(), 0.0f);
    editor->close();
    editor->showStatus("No", "Signal");
    EXPECT_EQ(editor->getShownFrequency(), 0.0f);
}

#if defined(_WIN32)
TEST_F(TunerEditorTest, AParentThatIsNoWindowGivesFalseAndAClosedEditor)
{
    EXPECT_FALSE(editor->open(reinterpret_cast<void*>(uintptr_t(0x400001))));
#else
TEST_F(TunerEditorTest, AParentWithoutAUsableDisplayGivesFalseAndAClosedEditor)
{
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", ":65000", 1);
    EXPECT_FALSE(editor->open(reinterpret_cast<void*>(uintptr_t(0x400001))));
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
#endif
    EXPECT_FALSE(editor->isOpened());
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);
    editor->idle();
    openHeadless();  // and it still opens where it can
}

}  // namespace
