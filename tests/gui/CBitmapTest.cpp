// Bitmaps loaded by resource number (this test program's own resources,
// fixtures/TestResources.cpp), drawn, and shared by reference count.
#include <gtest/gtest.h>

#include "BackBuffer.hpp"
#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CView.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::allPixels;
using guitest::changedArea;
using guitest::pixelAt;

namespace {

constexpr CColor kPaper{255, 255, 255, 255};

// Gives each test a frame of 20 x 10 pixels without a window, whose back buffer is filled with one
// known colour, so that whatever a test paints stands out.
class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::CDrawContext context(&frame);
        context.setFillColor(kPaper);
        context.fillRect(CRect(0, 0, 20, 10));
    }
    gui::CFrame frame{CRect(0, 0, 20, 10), nullptr, nullptr};
};

TEST_F(BitmapTest, LoadsAResourceByNumberAndDrawsItPixelForPixel)
{
    // A new bitmap starts with one reference, held by its creator, and the forget() at the end of
    // the test gives it up.
    gui::CBitmap* bitmap = new gui::CBitmap(100);
    ASSERT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getResourceId(), 100);
    EXPECT_EQ(bitmap->getWidth(), 4);
    EXPECT_EQ(bitmap->getHeight(), 3);
    const auto before = allPixels(frame.getBackBuffer());
    {
        gui::CDrawContext context(&frame);
        // From bitmap pixel (1, 1) on, into a 2 x 2 rectangle at (10, 5).
        bitmap->draw(&context, CRect(10, 5, 12, 7), CPoint(1, 1));
    }
    // Right and bottom are exclusive: the change covers columns 10 and 11 and rows 5 and 6, and
    // nothing around them.
    EXPECT_EQ(changedArea(before, allPixels(frame.getBackBuffer()), 20), CRect(10, 5, 12, 7));
    // With the offset of (1, 1), the corner (10, 5) shows bitmap pixel (1, 1), and (11, 6) shows
    // (2, 2).
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 10, 5), (CColor{60, 80, 200, 255}));
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 11, 6), (CColor{120, 160, 200, 255}));
    bitmap->forget();
}

TEST_F(BitmapTest, DrawsOnlyWhatTheImageHolds)
{
    gui::CBitmap* bitmap = new gui::CBitmap(100);
    const auto before = allPixels(frame.getBackBuffer());
    {
        gui::CDrawContext context(&frame);
        bitmap->draw(&context, CRect(0, 0, 20, 10), CPoint(2, 0));
    }
    // The image is 4 x 3. Starting at its column 2 leaves 2 columns and 3 rows, so the rest of the
    // large rectangle keeps its paper; the image is neither repeated nor stretched.
    EXPECT_EQ(changedArea(before, allPixels(frame.getBackBuffer()), 20), CRect(0, 0, 2, 3));
    bitmap->forget();
}

TEST_F(BitmapTest, DrawTransparentLeavesMagentaPixelsOut)
{
    gui::CBitmap* bitmap = new gui::CBitmap(101);
    {
        gui::CDrawContext context(&frame);
        bitmap->drawTransparent(&context, CRect(0, 0, 4, 1));
    }
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 0, 0), gui::kRedCColor);
    // Where the bitmap has magenta, the paper painted in SetUp must show through.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 1, 0), kPaper);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 2, 0), gui::kGreenCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 0), kPaper);
    bitmap->forget();
}

TEST_F(BitmapTest, AnUnknownNumberOrBadBytesGiveABitmapThatIsNotLoadedAndPaintsNothing)
{
    // Begins like a PNG but holds no image.
    const unsigned char notPng[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    gui::CBitmap* unknown = new gui::CBitmap(17001);
    gui::CBitmap* garbage = new gui::CBitmap(notPng, sizeof notPng);
    gui::CBitmap* empty = new gui::CBitmap(nullptr, 0);
    const auto before = allPixels(frame.getBackBuffer());
    // All three are drawn both ways, and the single comparison after the loop covers every
    // attempt.
    for (gui::CBitmap* bitmap : {unknown, garbage, empty}) {
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
        gui::CDrawContext context(&frame);
        bitmap->draw(&context, CRect(0, 0, 20, 10));
        bitmap->drawTransparent(&context, CRect(0, 0, 20, 10));
        bitmap->forget();
    }
    EXPECT_EQ(allPixels(frame.getBackBuffer()), before);
}

// Reports its own destruction through a flag owned by the test, so the test can check for deletion
// without touching freed memory. The flag has to outlive the bitmap.
class WatchedBitmap : public gui::CBitmap {
public:
    WatchedBitmap(bool& deleted) : gui::CBitmap(100), deleted(deleted) {}
    ~WatchedBitmap() override { deleted = true; }

private:
    bool& deleted;
};

TEST(BitmapReferences, TheLastForgetDeletesTheBitmap)
{
    bool deleted = false;
    auto* bitmap = new WatchedBitmap(deleted);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    // The count goes from 1 to 2 here, then back to 1 and to 0, and only the step to 0 deletes.
    bitmap->remember();
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();
    EXPECT_FALSE(deleted);
    bitmap->forget();
    EXPECT_TRUE(deleted);
}

TEST(BitmapReferences, AViewHoldsItsBackgroundUntilItIsDestroyed)
{
    bool deleted = false;
    auto* bitmap = new WatchedBitmap(deleted);
    auto* view = new gui::CView(CRect(0, 0, 4, 3));
    // The view takes a reference of its own, which makes two, so the creator may let go while the
    // view goes on using the bitmap.
    view->setBackground(bitmap);
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();  // the view's reference keeps it
    EXPECT_FALSE(deleted);
    delete view;
    EXPECT_TRUE(deleted);
}

TEST(BitmapReferences, ReplacingABackgroundReleasesTheOldOne)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new WatchedBitmap(firstDeleted);
    auto* second = new WatchedBitmap(secondDeleted);
    // Declared after the flags and so destroyed before them, which keeps them valid for any bitmap
    // the view still holds.
    gui::CView view(CRect(0, 0, 4, 3));
    view.setBackground(first);
    // From here the view holds the only reference, so replacing the background deletes the first
    // bitmap.
    first->forget();
    view.setBackground(second);
    second->forget();
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    // Null removes the background, and the old one is released just as in a replacement.
    view.setBackground(nullptr);
    EXPECT_TRUE(secondDeleted);
}

}  // namespace
