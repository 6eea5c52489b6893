// A frame at display scale 2 or 3: the same painting as at scale 1, each
// frame pixel k x k device pixels, except text, which is drawn anew with a
// font k times the size; and the frame's window on a private X server is
// of the device size and shows the whole back buffer, also after exposure.
#include <gtest/gtest.h>

#include <memory>

#include "BackBuffer.hpp"
#include "X11TestWindow.hpp"
#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/COffscreenContext.hpp"
#include "tests/support/XvfbServer.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::pixelAt;

namespace {

constexpr CRect kFrameSize{0, 0, 40, 30};
constexpr CColor kBackground{180, 190, 200, 255};
constexpr CColor kHostBlue{20, 40, 160, 255};

// Lines of widths 1 to 3 both ways, an outline, a fill, bitmap 100 (4 x 3
// pixels of different colours) plain and clipped, and a strip saved to an
// offscreen and painted back elsewhere: everything but text.
void paintShapes(gui::CFrame& frame)
{
    gui::CDrawContext context(&frame);
    context.setFillColor(kBackground);
    context.fillRect(kFrameSize);
    context.setFillColor(gui::kRedCColor);
    context.fillRect(CRect(2, 3, 9, 7));
    for (int32_t width = 1; width <= 3; ++width) {
        context.setLineWidth(width);
        context.setFrameColor(gui::kBlueCColor);
        context.moveTo(CPoint(12 + 5 * width, 2));
        context.lineTo(CPoint(12 + 5 * width, 12));
        context.setFrameColor(gui::kGreenCColor);
        context.moveTo(CPoint(2, 10 + 4 * width));
        context.lineTo(CPoint(14, 10 + 4 * width));
    }
    context.setFrameColor(gui::kBlackCColor);
    context.drawRect(CRect(20, 18, 30, 26));
    gui::CBitmap bitmap(100);
    bitmap.draw(&context, CRect(32, 2, 36, 5));
    bitmap.draw(&context, CRect(32, 8, 35, 10), CPoint(1, 1));

    gui::COffscreenContext strip(&frame, 3, 8);
    strip.copyFrom(&context, CRect(16, 2, 19, 10));
    strip.copyTo(&context, CRect(34, 20, 37, 28));
}

class ScaledFrame : public ::testing::TestWithParam<int32_t> {};

TEST_P(ScaledFrame, PaintsEveryFramePixelAsABlockOfDevicePixels)
{
    const int32_t scale = GetParam();
    gui::CFrame reference(kFrameSize, nullptr, nullptr);
    gui::CFrame scaled(kFrameSize, nullptr, nullptr, kBackground, scale);
    ASSERT_TRUE(scaled.isValid());
    EXPECT_EQ(scaled.getScale(), scale);
    EXPECT_EQ(scaled.getViewSize(), kFrameSize) << "the layout stays in frame pixels";
    const gui::PixelImage* buffer = scaled.getBackBuffer();
    ASSERT_EQ(buffer->getWidth(), 40 * scale);
    ASSERT_EQ(buffer->getHeight(), 30 * scale);

    paintShapes(reference);
    paintShapes(scaled);
    EXPECT_EQ(pixelAt(reference.getBackBuffer(), 36, 25), pixelAt(reference.getBackBuffer(), 18, 7))
        << "the copied strip";
    for (int y = 0; y < 30 * scale; ++y) {
        for (int x = 0; x < 40 * scale; ++x)
            ASSERT_EQ(pixelAt(buffer, x, y),
                      pixelAt(reference.getBackBuffer(), x / scale, y / scale))
                << "device pixel " << x << ", " << y;
    }
}

// Rows of the back buffer with white ink between top and bottom (device pixels).
int inkRows(const gui::PixelImage* buffer, int left, int top, int right, int bottom)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (pixelAt(buffer, x, y).red > 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Some 2 x 2 block at an even position is not of one colour: the text was
// not drawn at scale 1 and enlarged.
bool hasFinerDetailThanFramePixels(const gui::PixelImage* buffer, int width, int height)
{
    for (int y = 0; y + 1 < height; y += 2) {
        for (int x = 0; x + 1 < width; x += 2) {
            const CColor c = pixelAt(buffer, x, y);
            if (pixelAt(buffer, x + 1, y) != c || pixelAt(buffer, x, y + 1) != c ||
                pixelAt(buffer, x + 1, y + 1) != c)
                return true;
        }
    }
    return false;
}

TEST_P(ScaledFrame, DrawsTextWithAFontScaleTimesTheSize)
{
    const int32_t scale = GetParam();
    const auto drawText = [](gui::CFrame& frame) {
        gui::CDrawContext context(&frame);
        context.setFillColor(gui::kBlackCColor);
        context.fillRect(kFrameSize);
        context.setFont(gui::kNormalFontVeryBig);
        context.setFontColor(gui::kWhiteCColor);
        context.drawString("Ag", kFrameSize, gui::kLeftText);
        return context.getStringWidth("Ag");
    };
    gui::CFrame reference(kFrameSize, nullptr, nullptr);
    gui::CFrame scaled(kFrameSize, nullptr, nullptr, kBackground, scale);
    const int32_t referenceWidth = drawText(reference);
    EXPECT_NEAR(drawText(scaled), referenceWidth, 1) << "widths are in frame pixels";

    const int referenceRows = inkRows(reference.getBackBuffer(), 0, 0, 40, 30);
    ASSERT_GT(referenceRows, 8);
    const int scaledRows = inkRows(scaled.getBackBuffer(), 0, 0, 40 * scale, 30 * scale);
    EXPECT_NEAR(scaledRows, scale * referenceRows, scale);
    EXPECT_TRUE(hasFinerDetailThanFramePixels(scaled.getBackBuffer(), 40 * scale, 30 * scale));
}

TEST_P(ScaledFrame, ShowsTheWholeBackBufferInAWindowOfTheDeviceSize)
{
    const int32_t scale = GetParam();
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start());
    guitest::X11TestWindow parent(140, 100, kHostBlue);
    ASSERT_TRUE(parent.isOpen());
    const int errorsBefore = guitest::X11TestWindow::errorCount();
    auto frame = std::make_unique<gui::CFrame>(kFrameSize, parent.asParentPointer(), nullptr,
                                               kBackground, scale);
    ASSERT_TRUE(frame->isValid());
    frame->idle();
    paintShapes(*frame);
    parent.sync();

    const auto expectBackBufferOnScreen = [&](const char* when) {
        const guitest::Screenshot shot = parent.screenshot();
        for (int y = 0; y < 30 * scale; ++y) {
            for (int x = 0; x < 40 * scale; ++x)
                ASSERT_EQ(shot.at(x, y), pixelAt(frame->getBackBuffer(), x, y))
                    << when << ": " << x << ", " << y;
        }
        EXPECT_EQ(shot.at(40 * scale, 30 * scale - 1), kHostBlue) << when;
        EXPECT_EQ(shot.at(40 * scale - 1, 30 * scale), kHostBlue) << when;
    };
    expectBackBufferOnScreen("painted");
    // Exposure arrives in device pixels; an odd area tests the rounding.
    parent.coverAndUncover(3, 5, 40 * scale - 6, 30 * scale - 9);
    frame->idle();
    parent.sync();
    expectBackBufferOnScreen("exposed");
    frame.reset();
    EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFrame, ::testing::Values(2, 3));

TEST(ScaledFrame, TakesScalesOutsideOneToThreeAsTheNearestOfThem)
{
    EXPECT_EQ(gui::CFrame(kFrameSize, nullptr, nullptr, kBackground, 0).getScale(), 1);
    EXPECT_EQ(gui::CFrame(kFrameSize, nullptr, nullptr, kBackground, 7).getScale(), 3);
}

}  // namespace
