// Lines, rectangles, text and offscreen copies, read back from a headless
// frame's back buffer.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

#include "BackBuffer.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/COffscreenContext.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::allPixels;
using guitest::changedArea;
using guitest::pixelAt;

namespace {

// Paints into a small frame that has no window and compares the resulting pixels with the ones
// expected. The fixture first covers the whole frame with paper colour, so a pixel of another
// colour comes from the test itself. A test then opens a drawing context on the frame, paints, and
// reads the frame's back buffer, either pixel by pixel or as the area that changed since a
// snapshot. The offscreen tests copy pixels out of the frame and back, one test measures text
// against Cairo directly, and the last one has no frame at all.
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr CColor kPaper{255, 255, 255, 255};
constexpr CColor kInk{200, 30, 10, 255};

class DrawContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps GoogleTest from running the test body, so no test reads
        // pixels from an invalid frame.
        ASSERT_TRUE(frame.isValid());
        gui::CDrawContext context(&frame);
        context.setFillColor(kPaper);
        context.fillRect(CRect(0, 0, kWidth, kHeight));
    }

    gui::PixelImage* buffer() { return frame.getBackBuffer(); }

    // Every pixel inside area has colour, every pixel outside is paper.
    void expectExactly(const CRect& area, const CColor& colour)
    {
        // The assertion leaves this function at the first wrong pixel, so a bad painting reports
        // one position and not up to 1200. It does not end the calling test.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const CColor expected = area.pointInside(CPoint(x, y)) ? colour : kPaper;
                ASSERT_EQ(pixelAt(buffer(), x, y), expected) << "at (" << x << ", " << y << ")";
            }
        }
    }

    // GoogleTest builds a new fixture for each test, so nothing painted in one test is seen by the
    // next.
    gui::CFrame frame{CRect(0, 0, kWidth, kHeight), nullptr, nullptr};
};

struct LineCase {
    const char* name;
    int32_t width;
    CPoint from;
    CPoint to;
    // The rectangle is half-open: {5, 10, 15, 11} means columns 5 to 14 of row 10 alone.
    CRect painted;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print a failing
// parameter; without it the struct would appear as raw bytes.
void PrintTo(const LineCase& line, std::ostream* out)
{
    *out << line.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LineTest : public DrawContextTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, PaintsFromTheStartUpToButNotIncludingTheEndPoint)
{
    const LineCase& line = GetParam();
    {
        gui::CDrawContext context(&frame);
        context.setFrameColor(kInk);
        context.setLineWidth(line.width);
        context.moveTo(line.from);
        context.lineTo(line.to);
        // The pen rests on the end point although that pixel is left unpainted; a following line
        // starts there and paints it.
        EXPECT_EQ(context.getPenPosition(), line.to);
    }
    expectExactly(line.painted, kInk);
}

// Direction decides which end is left out: from x 15 to 5 the columns 15 down to 6 are painted,
// hence {6, 10, 16, 11}. Width 3 spreads evenly, so a line at x 20 covers columns 19 to 21. Width
// 2 cannot, and a line at y 10 covers rows 10 and 11.
INSTANTIATE_TEST_SUITE_P(
    StraightLines, LineTest,
    ::testing::Values(LineCase{"one_pixel_rightwards", 1, {5, 10}, {15, 10}, {5, 10, 15, 11}},
                      LineCase{"one_pixel_leftwards", 1, {15, 10}, {5, 10}, {6, 10, 16, 11}},
                      LineCase{"one_pixel_downwards", 1, {7, 2}, {7, 12}, {7, 2, 8, 12}},
                      LineCase{"one_pixel_upwards", 1, {7, 12}, {7, 2}, {7, 3, 8, 13}},
                      LineCase{"three_pixels_downwards", 3, {20, 5}, {20, 25}, {19, 5, 22, 25}},
                      LineCase{"three_pixels_upwards", 3, {20, 25}, {20, 5}, {19, 6, 22, 26}},
                      LineCase{"three_pixels_rightwards", 3, {5, 20}, {25, 20}, {5, 19, 25, 22}},
                      LineCase{
                          "two_pixels_with_the_odd_one_after", 2, {5, 10}, {9, 10}, {5, 10, 9, 12}},
                      LineCase{"of_length_zero_paints_nothing", 3, {9, 9}, {9, 9}, {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(DrawContextTest, ConnectedLinesShareTheirCornerPixel)
{
    {
        gui::CDrawContext context(&frame);
        context.setFrameColor(kInk);
        context.moveTo(CPoint(2, 8));
        // Going up from y 8 to 2 paints rows 8 to 3 and leaves the corner at (2, 2) to the next
        // line, which paints columns 2 to 8.
        context.lineTo(CPoint(2, 2));
        context.lineTo(CPoint(9, 2));
    }
    EXPECT_EQ(pixelAt(buffer(), 2, 8), kInk);  // the start point is painted
    EXPECT_EQ(pixelAt(buffer(), 2, 2), kInk);  // the corner, by the second line
    EXPECT_EQ(pixelAt(buffer(), 8, 2), kInk);
    EXPECT_EQ(pixelAt(buffer(), 9, 2), kPaper);  // the last end point is not
    EXPECT_EQ(pixelAt(buffer(), 2, 9), kPaper);
}

TEST_F(DrawContextTest, FillRectCoversExactlyTheRectangleInTheExactColour)
{
    // The three channels differ, so swapped or rounded channels would fail the exact comparison.
    constexpr CColor kTan{192, 160, 96, 255};
    {
        gui::CDrawContext context(&frame);
        context.setFillColor(kTan);
        context.fillRect(CRect(3, 4, 13, 9));
    }
    expectExactly(CRect(3, 4, 13, 9), kTan);
}

TEST_F(DrawContextTest, DrawRectOutlinesTheRectanglesOwnOuterPixels)
{
    {
        gui::CDrawContext context(&frame);
        context.setFrameColor(kInk);
        context.drawRect(CRect(10, 5, 20, 12));
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Right and bottom are exclusive, so the last column of the rectangle is 19 and its
            // last row is 11. A border drawn on 20 or 12 would fail here.
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 12;
            const bool border = inside && (x == 10 || x == 19 || y == 5 || y == 11);
            ASSERT_EQ(pixelAt(buffer(), x, y), border ? kInk : kPaper)
                << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(DrawContextTest, PaintingOutsideTheClipRectangleHasNoEffect)
{
    {
        gui::CDrawContext context(&frame);
        context.setClipRect(CRect(5, 5, 10, 10));
        context.setFillColor(kInk);
        context.fillRect(CRect(0, 0, kWidth, kHeight));
        context.setFrameColor(kInk);
        // This line runs along row 20, wholly below the clip rectangle, whose last row is 9, so
        // none of it may show.
        context.moveTo(CPoint(0, 20));
        context.lineTo(CPoint(30, 20));
        context.resetClipRect();
        EXPECT_EQ(context.getClipRect(), CRect(0, 0, kWidth, kHeight));
    }
    expectExactly(CRect(5, 5, 10, 10), kInk);
}

TEST_F(DrawContextTest, TextStartsOnePixelInAndStaysInsideItsRectangle)
{
    const CRect line(4, 3, 36, 27);
    // The snapshot must precede the black fill: the fill changes every pixel of the line, which
    // makes the changed area equal to the line exactly when nothing beyond it changed.
    const auto before = allPixels(buffer());
    {
        gui::CDrawContext context(&frame);
        context.setFillColor(gui::kBlackCColor);
        context.fillRect(line);
        context.setFont(gui::kNormalFontVeryBig);
        context.setFontColor(gui::kWhiteCColor);
        context.drawString("HHHHHHHH", line, gui::kLeftText);
    }
    // Only the line changed, although the text is wider than the line.
    EXPECT_EQ(changedArea(before, allPixels(buffer()), kWidth), line);
    // The start values lie outside the range that passes, so a line without any ink fails the
    // checks below.
    int firstInkColumn = kWidth;
    int firstInkRow = kHeight;
    int lastInkRow = -1;
    for (int y = line.top; y < line.bottom; ++y) {
        for (int x = line.left; x < line.right; ++x) {
            // White on black gives equal channels, so red alone tells ink from background; the
            // threshold skips faint smoothed edges.
            if (pixelAt(buffer(), x, y).red > 128) {
                firstInkColumn = std::min(firstInkColumn, x);
                firstInkRow = std::min(firstInkRow, y);
                lastInkRow = std::max(lastInkRow, y);
            }
        }
    }
    // An "H" has its stem one or two pixels right of its origin.
    EXPECT_GE(firstInkColumn, line.left + 1);
    EXPECT_LE(firstInkColumn, line.left + 3);
    // Capitals of an 18-pixel font are about 13 pixels high, centred on the
    // font's cell: the ink keeps clear of both edges.
    EXPECT_GE(lastInkRow - firstInkRow + 1, 12);
    // With the top at 3 and the bottom at 27, the ink must lie within rows 5 to 24.
    EXPECT_GT(firstInkRow, line.top + 1);
    EXPECT_LT(lastInkRow, line.bottom - 2);
}

TEST_F(DrawContextTest, ArialIsMetricCompatibleLiberationSans)
{
    gui::CDrawContext context(&frame);
    context.setFont(gui::kNormalFontVeryBig);
    EXPECT_EQ(context.getFontSize(), 18);
    const int32_t arialWidth = context.getStringWidth("F=439.9Hz");

    // The image serves only to give Cairo a context to measure in; nothing is drawn on it, and its
    // size does not affect the text extents.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(image);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "F=439.9Hz", &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    // The advance is how far the pen moves, not the width of the ink. The kit returns whole pixels
    // and Cairo a fraction, so one pixel of difference is allowed.
    EXPECT_NEAR(arialWidth, extents.x_advance, 1.0);
}

TEST_F(DrawContextTest, AnOffscreenCopiesPixelsInAndPaintsThemBackElsewhere)
{
    {
        gui::CDrawContext context(&frame);
        context.setFillColor(kInk);
        // The source is two columns of ink, 10 and 11, followed by a blue column 12. Being
        // lopsided, it would expose a shifted or mirrored copy.
        context.fillRect(CRect(10, 10, 12, 13));
        context.setFillColor(gui::kBlueCColor);
        context.fillRect(CRect(12, 10, 13, 13));
    }
    // Taken after the source is painted, so that only the copy back into the frame counts as a
    // change.
    const auto before = allPixels(buffer());
    gui::COffscreenContext strip(&frame, 3, 3, gui::kBlackCColor);
    ASSERT_TRUE(strip.isValid());
    gui::CDrawContext context(&frame);
    strip.copyFrom(&context, CRect(10, 10, 13, 13), CPoint(0, 0));
    EXPECT_EQ(pixelAt(strip.getTargetImage(), 0, 0), kInk);
    EXPECT_EQ(pixelAt(strip.getTargetImage(), 2, 2), gui::kBlueCColor);

    // The point is the position in the strip to start from. Frame pixel (31, 21) therefore shows
    // strip pixel (1, 1), which is ink, and (32, 22) shows (2, 2), which is blue.
    strip.copyTo(&context, CRect(30, 20, 33, 23), CPoint(0, 0));
    EXPECT_EQ(changedArea(before, allPixels(buffer()), kWidth), CRect(30, 20, 33, 23));
    EXPECT_EQ(pixelAt(buffer(), 31, 21), kInk);
    EXPECT_EQ(pixelAt(buffer(), 32, 22), gui::kBlueCColor);
}

TEST_F(DrawContextTest, AnOffscreenStartsInItsBackgroundColourAndCopiesOnlyInsideItself)
{
    gui::COffscreenContext strip(&frame, 3, 2, CColor{1, 2, 3, 255});
    // The parentheses around the colour are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(pixelAt(strip.getTargetImage(), 2, 1), (CColor{1, 2, 3, 255}));
    const auto before = allPixels(buffer());
    gui::CDrawContext context(&frame);
    // Asked for more than it holds, it paints only its own 3 x 2 pixels.
    strip.copyTo(&context, CRect(0, 0, 10, 10), CPoint(0, 0));
    EXPECT_EQ(changedArea(before, allPixels(buffer()), kWidth), CRect(0, 0, 3, 2));
}

TEST_F(DrawContextTest, AnOffscreenOfNoSizeIsNotValidAndCopiesNothing)
{
    // One side of zero is enough to make the offscreen invalid, whatever the other side is.
    gui::COffscreenContext empty(&frame, 0, 44);
    EXPECT_FALSE(empty.isValid());
    const auto before = allPixels(buffer());
    gui::CDrawContext context(&frame);
    empty.copyFrom(&context, CRect(0, 0, 3, 3));
    empty.copyTo(&context, CRect(0, 0, 3, 3));
    EXPECT_EQ(allPixels(buffer()), before);
}

TEST(DrawContext, WithoutAFrameIsNotValidAndPaintsNothing)
{
    gui::CDrawContext context(nullptr);
    EXPECT_FALSE(context.isValid());
    // These painting calls return nothing to compare; the test is that they come back without a
    // frame to paint on. Only the string width below has a value to check.
    context.fillRect(CRect(0, 0, 10, 10));
    context.moveTo(CPoint(0, 0));
    context.lineTo(CPoint(5, 0));
    context.drawString("text", CRect(0, 0, 10, 10));
    EXPECT_EQ(context.getStringWidth("text"), 0);
}

}  // namespace
