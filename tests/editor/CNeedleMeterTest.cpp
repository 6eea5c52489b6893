// The needle meter in the editor's geometry, read from a headless frame's
// back buffer: where the needle stands and in which colour, what a move
// touches, and that taking the needle away restores the scale exactly.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "BackBuffer.hpp"
#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "tuner/editor/CNeedleMeter.hpp"
#include "tuner/resources/TunerPalette.hpp"
#include "tuner/resources/TunerResources.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::allPixels;
using guitest::changedArea;
using guitest::pixelAt;

namespace {

// The right and bottom values are exclusive: the scale fills columns 10 to 230, which puts its
// middle at 10 + 110 = 120. The raised frame still paints column 231 and row 78.
constexpr CRect kMeterRect{10, 18, 231, 78};
constexpr int kCentre = 120;
constexpr int kNeedleFirstRow = 36;
constexpr int kNeedleEndRow = 77;  // exclusive: the line stops before its end point
using namespace tuner::palette;
constexpr CColor kGreen = kNeedleInTune;
constexpr CColor kRed = kNeedleOutOfTune;

// Starts each test from a frame that has been painted once without a needle. The tests then draw
// straight into the back buffer and compare it with the scaleOnly snapshot, so no idle is needed
// to see a needle.
class NeedleMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.isValid());
        auto* background = new gui::CBitmap(tuner::kBackgroundBitmap);
        frame.setBackground(background);
        // Gives up the reference that came with new. The frame still paints from the bitmap in
        // idle() below, so it has to hold its own.
        background->forget();
        auto* scale = new gui::CBitmap(tuner::kScaleBitmap);
        meter = new tuner::CNeedleMeter(kMeterRect, nullptr, 0, scale);
        scale->forget();
        // From here the frame owns the meter and destroys it on removal; the member pointer only
        // borrows it.
        frame.addView(meter);
        // Paints the background and the scale. This has to come before the snapshot, or scaleOnly
        // would not hold the picture that an erase must bring back.
        frame.idle();
        scaleOnly = allPixels(buffer());
    }

    gui::PixelImage* buffer() { return frame.getBackBuffer(); }

    void drawNeedle(float deviation)
    {
        gui::CDrawContext context(&frame);
        meter->drawNeedle(&context, deviation);
    }
    void eraseNeedle()
    {
        gui::CDrawContext context(&frame);
        meter->eraseNeedle(&context);
    }

    gui::CFrame frame{CRect(0, 0, 240, 113), nullptr, nullptr};
    tuner::CNeedleMeter* meter = nullptr;
    std::vector<uint32_t> scaleOnly;
};

struct NeedleCase {
    float deviation;
    // Expected centre column of the needle. For 75 cents: 75 - 100 = -25, at 2 pixels per cent
    // -50, so column 70. Fractions drop towards the centre, 4.9 giving 9 and not 10, but a value
    // just under the next semitone stays one column left of it: 99.9 stands at 119, while 0.3
    // stands at 120.
    int x;
    CColor colour;
};

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its
// deviation and not as raw bytes.
void PrintTo(const NeedleCase& c, std::ostream* out)
{
    *out << "deviation " << c.deviation;
}

class NeedlePositionTest : public NeedleMeterTest,
                           public ::testing::WithParamInterface<NeedleCase> {};

TEST_P(NeedlePositionTest, StandsInItsColumnInItsColourAndTouchesNothingElse)
{
    const NeedleCase& needle = GetParam();
    drawNeedle(needle.deviation);
    ASSERT_TRUE(meter->isNeedleShown());
    EXPECT_EQ(meter->getNeedleX(), needle.x);
    const CRect column(needle.x - 1, kNeedleFirstRow, needle.x + 2, kNeedleEndRow);
    // A changed pixel outside the column would widen this rectangle. The rectangle cannot show
    // gaps or a wrong colour inside it, which is why the loop below reads the pixels one by one.
    EXPECT_EQ(changedArea(scaleOnly, allPixels(buffer()), 240), column);
    for (int y = column.top; y < column.bottom; ++y)
        for (int x = column.left; x < column.right; ++x)
            ASSERT_EQ(pixelAt(buffer(), x, y), needle.colour) << x << ", " << y;
}

// 0 at the centre, 2 pixels per cent, green below 5 cents either
// way; values above 50 count down from the next semitone.
INSTANTIATE_TEST_SUITE_P(
    EditorGeometry, NeedlePositionTest,
    ::testing::Values(NeedleCase{0.0f, kCentre, kGreen}, NeedleCase{0.3f, kCentre, kGreen},
                      NeedleCase{0.5f, kCentre + 1, kGreen}, NeedleCase{1.0f, kCentre + 2, kGreen},
                      NeedleCase{4.9f, kCentre + 9, kGreen}, NeedleCase{5.0f, kCentre + 10, kRed},
                      NeedleCase{25.0f, kCentre + 50, kRed}, NeedleCase{50.0f, kCentre + 100, kRed},
                      NeedleCase{50.1f, kCentre - 99, kRed}, NeedleCase{75.0f, kCentre - 50, kRed},
                      NeedleCase{95.0f, kCentre - 10, kRed}, NeedleCase{96.0f, kCentre - 8, kGreen},
                      NeedleCase{99.3f, kCentre - 1, kGreen},
                      NeedleCase{99.7f, kCentre - 1, kGreen},
                      NeedleCase{99.9f, kCentre - 1, kGreen}, NeedleCase{100.0f, kCentre, kGreen}));

TEST_F(NeedleMeterTest, PaintsNothingWhenTheNeedleWouldStayInItsColumn)
{
    drawNeedle(0.0f);
    // Mark the needle so a repaint of it would show.
    {
        // The inner scope ends this context before drawNeedle opens its own on the same frame.
        gui::CDrawContext context(&frame);
        context.setFillColor(gui::kBlackCColor);
        context.fillRect(CRect(kCentre, 50, kCentre + 1, 51));
    }
    const auto marked = allPixels(buffer());
    drawNeedle(0.3f);  // the same column
    EXPECT_EQ(allPixels(buffer()), marked);
    EXPECT_EQ(meter->getNeedleX(), kCentre);
}

TEST_F(NeedleMeterTest, TakingTheNeedleAwayRestoresEveryPixelOfTheScale)
{
    // The order matters. 50 to 50.1 jumps from column 220 to 21, and 4.9 to 5 moves by one column,
    // from 129 to 130, so the old and new needles overlap. If the pixels under the new needle were
    // saved before the old one was taken away, green would be saved as scale and come back at the
    // erase.
    for (float deviation : {0.0f, 50.0f, 50.1f, 4.9f, 5.0f, 99.9f, 30.0f}) {
        drawNeedle(deviation);
        // Only the current needle differs from the plain scale.
        const CRect column(meter->getNeedleX() - 1, kNeedleFirstRow, meter->getNeedleX() + 2,
                           kNeedleEndRow);
        EXPECT_EQ(changedArea(scaleOnly, allPixels(buffer()), 240), column) << deviation;
    }
    eraseNeedle();
    EXPECT_FALSE(meter->isNeedleShown());
    EXPECT_EQ(allPixels(buffer()), scaleOnly);
}

TEST_F(NeedleMeterTest, ErasingWithoutANeedleDoesNothing)
{
    eraseNeedle();
    EXPECT_FALSE(meter->isNeedleShown());
    EXPECT_EQ(allPixels(buffer()), scaleOnly);
}

TEST_F(NeedleMeterTest, DrawsTheNeedleAgainAtTheSamePlaceAfterAnErase)
{
    drawNeedle(10.0f);
    const auto withNeedle = allPixels(buffer());
    eraseNeedle();
    // An erase must also end the rule that an unmoved needle is not repainted, or this call would
    // paint nothing.
    drawNeedle(10.0f);
    EXPECT_TRUE(meter->isNeedleShown());
    EXPECT_EQ(allPixels(buffer()), withNeedle);
}

TEST_F(NeedleMeterTest, ARepaintCoversTheNeedleAndTheNextMoveStillRestoresTheScale)
{
    drawNeedle(20.0f);
    // The repaint wipes the needle from the buffer but leaves the meter's own state alone, so the
    // meter still counts it as shown at column 160.
    meter->setDirty(true);
    frame.idle();
    EXPECT_EQ(allPixels(buffer()), scaleOnly) << "the repaint paints the scale only";
    EXPECT_TRUE(meter->isNeedleShown());
    drawNeedle(20.0f);  // same position: stays off the screen until it moves
    EXPECT_EQ(allPixels(buffer()), scaleOnly);
    // Moves to column 80. Putting back what was saved at column 160 must fit the freshly painted
    // scale there, and the erase must then clear column 80.
    drawNeedle(80.0f);
    eraseNeedle();
    EXPECT_EQ(allPixels(buffer()), scaleOnly);
}

TEST_F(NeedleMeterTest, DestroyingTheControlWithANeedleShownPaintsNothingBack)
{
    drawNeedle(3.0f);
    const auto withNeedle = allPixels(buffer());
    ASSERT_TRUE(frame.removeView(meter));  // destroys it; the strip goes with it
    meter = nullptr;
    EXPECT_EQ(allPixels(buffer()), withNeedle);
}

TEST_F(NeedleMeterTest, ValuesOutsideTheRangeArePinnedToTheEndsAndNotANumberTakesTheNeedleAway)
{
    drawNeedle(-80.0f);
    EXPECT_EQ(meter->getNeedleX(), kCentre - 100);
    // Far above the range, the value is pinned to the right end, column 220. It is not counted
    // down from the next semitone, as 100 is, which stands at the centre.
    drawNeedle(1e30f);
    EXPECT_EQ(meter->getNeedleX(), kCentre + 100);
    drawNeedle(std::numeric_limits<float>::infinity());
    EXPECT_EQ(meter->getNeedleX(), kCentre + 100);
    // NaN fails every ordered comparison, so pinning by comparison gives it no defined end; the
    // needle goes instead.
    drawNeedle(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(meter->isNeedleShown());
    EXPECT_EQ(allPixels(buffer()), scaleOnly);
}

TEST_F(NeedleMeterTest, GivesTheContextBackItsPen)
{
    gui::CDrawContext context(&frame);
    // Blue and dashed both differ from the solid red needle that 12 cents draws, so a pen left
    // changed would show.
    context.setLineWidth(2);
    context.setFrameColor(gui::kBlueCColor);
    context.setLineStyle(gui::kLineOnOffDash);
    meter->drawNeedle(&context, 12.0f);
    EXPECT_EQ(context.getLineWidth(), 2);
    EXPECT_EQ(context.getFrameColor(), gui::kBlueCColor);
    EXPECT_EQ(context.getLineStyle(), gui::kLineOnOffDash);
}

TEST_F(NeedleMeterTest, DrawsTheScaleInARaisedFrame)
{
    // Left and top edges black, over the scale's first column and row;
    // right and bottom edges grey, one pixel outside the scale.
    for (int y = 18; y <= 78; ++y)
        ASSERT_EQ(pixelAt(buffer(), 10, y), kNeedleMeterFrame) << "left edge, row " << y;
    for (int x = 10; x <= 231; ++x)
        ASSERT_EQ(pixelAt(buffer(), x, 18), kNeedleMeterFrame) << "top edge, column " << x;
    // The loop bounds settle the corners: top right and bottom left belong to the black edges,
    // bottom right to the grey ones.
    for (int y = 19; y <= 77; ++y)
        ASSERT_EQ(pixelAt(buffer(), 231, y), kNeedleMeterBack) << "right edge, row " << y;
    for (int x = 11; x <= 231; ++x)
        ASSERT_EQ(pixelAt(buffer(), x, 78), kNeedleMeterBack) << "bottom edge, column " << x;
    // Inside, the scale pixel for pixel: its centre line, tick and field.
    EXPECT_EQ(pixelAt(buffer(), kCentre, 50), kEditorGrey);
    EXPECT_EQ(pixelAt(buffer(), 11, 19), kScaleYellow);
    EXPECT_EQ(pixelAt(buffer(), 20, 25), kScaleInk) << "the end tick at scale x = 10";
    EXPECT_EQ(pixelAt(buffer(), 230, 77), kScaleYellow);
    // Around it, the window background.
    EXPECT_EQ(pixelAt(buffer(), 9, 50), kEditorGrey);
    EXPECT_EQ(pixelAt(buffer(), 232, 50), kEditorGrey);
    EXPECT_EQ(pixelAt(buffer(), 50, 79), kEditorGrey);
    EXPECT_EQ(pixelAt(buffer(), 50, 17), kEditorGrey);
}

TEST(NeedleMeterPlain, WithoutAScaleFillsItsGreyAndStillHasTheFrame)
{
    gui::CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    // White differs from both frame colours, so an edge that was not painted would show as white
    // in the checks below.
    frame.setBackgroundColor(gui::kWhiteCColor);
    frame.addView(new tuner::CNeedleMeter(CRect(5, 5, 25, 20), nullptr, 0, nullptr));
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 12, 12), kNeedleMeterBack);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 5, 12), kNeedleMeterFrame);
    // Column 25 and row 20 are the exclusive ends of the meter's rectangle, where the grey edges
    // lie.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 25, 12), kNeedleMeterBack);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 12, 20), kNeedleMeterBack);
}

}  // namespace
