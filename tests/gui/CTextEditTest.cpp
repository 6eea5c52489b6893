// The text line: what marks it dirty, and how it paints.
#include <gtest/gtest.h>

#include <string>

#include "BackBuffer.hpp"
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"

using gui::CColor;
using gui::CRect;
using guitest::allPixels;
using guitest::pixelAt;

namespace {

// Places one text line in a frame without a window and checks when new text marks it dirty and
// which pixels it paints. SetUp adds the line and runs idle() once, so each test starts with a
// painted, clean line. From there a test sets text, looks at the dirty mark or lets idle() paint,
// and reads the back buffer.
class TextEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame owns the line once it is added, so the pointer is good for as long as the
        // frame and is not deleted here.
        line = new gui::CTextEdit(kLine, nullptr, 0, "", nullptr, 0);
        line->setFont(gui::kNormalFontVeryBig);
        line->setHoriAlign(gui::kLeftText);
        line->setFontColor(gui::kWhiteCColor);
        line->setBackColor(gui::kBlackCColor);
        line->setFrameColor(gui::kBlueCColor);
        line->setMouseEnabled(false);
        frame.addView(line);
        frame.idle();
    }

    // Covers columns 10 to 110 and rows 5 to 24, since right and bottom are exclusive.
    static constexpr CRect kLine{10, 5, 111, 25};
    static constexpr CColor kFrameColour{180, 190, 200, 255};
    gui::CFrame frame{CRect(0, 0, 120, 30), nullptr, nullptr, kFrameColour};
    gui::CTextEdit* line = nullptr;
};

TEST_F(TextEditTest, IsMarkedDirtyOnlyWhenItsTextReallyChanges)
{
    ASSERT_FALSE(line->isDirty());
    line->setText("");
    EXPECT_FALSE(line->isDirty());
    line->setText(nullptr);
    EXPECT_FALSE(line->isDirty()) << "null counts as empty";
    line->setText("F=439.9Hz");
    EXPECT_TRUE(line->isDirty());
    // Painting clears the dirty mark, so the same text set again would show up as a new one.
    frame.idle();
    line->setText("F=439.9Hz");
    EXPECT_FALSE(line->isDirty());
    EXPECT_STREQ(line->getText(), "F=439.9Hz");
}

TEST_F(TextEditTest, SettingTheSameTextAgainRepaintsNothing)
{
    line->setText("A  (4) -0%");
    frame.idle();
    const auto before = allPixels(frame.getBackBuffer());
    line->setText("A  (4) -0%");
    frame.idle();
    EXPECT_EQ(allPixels(frame.getBackBuffer()), before);
}

TEST_F(TextEditTest, CutsOverlongTextToItsBuffer)
{
    const std::string longText(1000, 'x');
    line->setText(longText.c_str());
    // One byte of the buffer is kept for the terminating null, and each x takes one byte, so the
    // text keeps kMaxTextBytes - 1 characters.
    EXPECT_EQ(std::string(line->getText()), longText.substr(0, gui::CTextEdit::kMaxTextBytes - 1));
}

TEST_F(TextEditTest, PaintsAOnePixelFrameABackgroundAndTheTextOnePixelIn)
{
    line->setText("F=439.9Hz");
    frame.idle();
    const gui::PixelImage* buffer = frame.getBackBuffer();
    for (int x = kLine.left; x < kLine.right; ++x) {
        ASSERT_EQ(pixelAt(buffer, x, kLine.top), gui::kBlueCColor) << x;
        ASSERT_EQ(pixelAt(buffer, x, kLine.bottom - 1), gui::kBlueCColor) << x;
    }
    for (int y = kLine.top; y < kLine.bottom; ++y) {
        ASSERT_EQ(pixelAt(buffer, kLine.left, y), gui::kBlueCColor) << y;
        ASSERT_EQ(pixelAt(buffer, kLine.right - 1, y), gui::kBlueCColor) << y;
    }
    int whitePixels = 0;
    int firstInkColumn = kLine.right;
    // Starts one pixel inside on every side to leave out the blue frame, which would fail the grey
    // check.
    for (int y = kLine.top + 1; y < kLine.bottom - 1; ++y) {
        for (int x = kLine.left + 1; x < kLine.right - 1; ++x) {
            const CColor c = pixelAt(buffer, x, y);
            // Smoothed white text on black mixes to equal channels; colour fringes or frame pixels
            // inside the line would not.
            ASSERT_TRUE(c.red == c.green && c.green == c.blue) << "grey levels only";
            if (c == gui::kWhiteCColor)
                ++whitePixels;
            // Any trace of ink counts here, even a faint smoothed edge, so the first column is the
            // leftmost one touched at all.
            if (c.red > 0)
                firstInkColumn = std::min(firstInkColumn, x);
        }
    }
    EXPECT_GT(whitePixels, 30);
    // Close to the right edge the text has already ended, so the plain background must show.
    EXPECT_EQ(pixelAt(buffer, kLine.right - 3, kLine.top + 3), gui::kBlackCColor);
    // The "F" stem stands one or two pixels right of the text origin at left + 1.
    EXPECT_GE(firstInkColumn, kLine.left + 1);
    EXPECT_LE(firstInkColumn, kLine.left + 3);
    // Outside the line nothing was painted but the frame's background.
    EXPECT_EQ(pixelAt(buffer, kLine.left - 1, kLine.top + 5), kFrameColour);
}

TEST_F(TextEditTest, WithoutAFrameTheBackgroundReachesTheEdge)
{
    // Rows 26 to 29 lie below the other line, which ends at row 24, so the two do not overlap. The
    // text is null here.
    auto* bare =
        new gui::CTextEdit(CRect(2, 26, 20, 30), nullptr, 7, nullptr, nullptr, gui::kNoFrame);
    bare->setBackColor(gui::kRedCColor);
    frame.addView(bare);
    frame.idle();
    EXPECT_EQ(bare->getTag(), 7);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 2, 26), gui::kRedCColor);
    // The last pixel inside the view; with a frame line drawn it would not be red.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 19, 29), gui::kRedCColor);
}

}  // namespace
