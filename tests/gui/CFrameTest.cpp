// The widget tree of a headless frame: painting order, repainting of
// dirty views only, transparency, ownership.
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

// Builds small trees of views in a frame without a window, lets idle() paint them, and then looks
// at pixels and repaint counts. The test view fills a rectangle with one colour, counts its draws
// and can report its own destruction through a flag. Views are allocated with new and belong to
// the frame once added, unless they are removed with the request to keep them.
constexpr CColor kFrameGrey{180, 190, 200, 255};

// A view that fills a part of itself (all of it by default) with one colour
// and counts its repaints.
class PatchView : public gui::CView {
public:
    // The patch starts as the whole view. The flag is optional, and it must outlive the view
    // because the destructor writes to it.
    PatchView(const CRect& size, const CColor& colour, bool* deleted = nullptr)
        : gui::CView(size), colour(colour), patch(size), deleted(deleted)
    {}
    ~PatchView() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    void draw(gui::CDrawContext* context) override
    {
        // The view clears its own dirty mark when it paints, so an idle() without further changes
        // finds nothing to do and the draw count stands still.
        setDirty(false);
        ++draws;
        context->setFillColor(colour);
        context->fillRect(patch);
    }

    CColor colour;
    // Given in frame coordinates, not relative to the view's own corner.
    CRect patch;
    int draws = 0;

private:
    bool* deleted;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.isValid());
        EXPECT_FALSE(frame.hasWindow());
        frame.setBackgroundColor(kFrameGrey);
    }
    gui::CFrame frame{CRect(0, 0, 30, 20), nullptr, nullptr};
};

TEST_F(FrameTest, PaintsItsBackgroundAndThenTheViewsInTheOrderAdded)
{
    auto* below = new PatchView(CRect(2, 2, 12, 12), gui::kRedCColor);
    // The two views share columns and rows 8 to 11, so pixel (10, 10) tells which of them was
    // painted last.
    auto* above = new PatchView(CRect(8, 8, 18, 18), gui::kBlueCColor);
    ASSERT_TRUE(frame.addView(below));
    ASSERT_TRUE(frame.addView(above));
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 0, 0), kFrameGrey);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 3), gui::kRedCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 10, 10), gui::kBlueCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 29, 19), kFrameGrey);
    EXPECT_EQ(frame.getNbViews(), 2);
    EXPECT_EQ(frame.getView(0), below);
    EXPECT_EQ(below->getFrame(), &frame);
}

TEST_F(FrameTest, IdleRepaintsOnlyDirtyViewsAndTheViewsAboveThem)
{
    auto* below = new PatchView(CRect(2, 2, 12, 12), gui::kRedCColor);
    auto* above = new PatchView(CRect(8, 8, 18, 18), gui::kBlueCColor);
    auto* apart = new PatchView(CRect(20, 2, 28, 6), gui::kGreenCColor);
    frame.addView(below);
    frame.addView(above);
    frame.addView(apart);
    frame.idle();
    ASSERT_EQ(below->draws, 1);

    frame.idle();
    // Three is one draw for each view, all from the first idle().
    EXPECT_EQ(below->draws + above->draws + apart->draws, 3) << "nothing was dirty";

    below->colour = gui::kYellowCColor;
    // Assigning the colour member marks nothing, so the test has to ask for the repaint itself.
    below->setDirty(true);
    frame.idle();
    EXPECT_EQ(below->draws, 2);
    EXPECT_EQ(above->draws, 2) << "it overlaps the repainted view";
    EXPECT_EQ(apart->draws, 1);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 3), gui::kYellowCColor);
    // Had only the lower view been painted again, yellow would now cover the shared pixels.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 10, 10), gui::kBlueCColor);
}

TEST_F(FrameTest, ATransparentViewIsRepaintedOverTheFrameBackground)
{
    auto* view = new PatchView(CRect(4, 4, 14, 14), gui::kRedCColor);
    view->patch = CRect(4, 4, 6, 6);  // paints only a corner of itself
    view->setTransparency(true);
    frame.addView(view);
    frame.idle();
    {
        // Leaves stale black over the whole view. The view paints only its corner, so grey can
        // return at (10, 10) only if the frame's background is repainted beneath it.
        gui::CDrawContext context(&frame);
        context.setFillColor(gui::kBlackCColor);
        context.fillRect(CRect(4, 4, 14, 14));
    }
    view->setDirty(true);
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 4, 4), gui::kRedCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 10, 10), kFrameGrey);
}

TEST_F(FrameTest, ABackgroundBitmapShowsThroughAtFrameCoordinates)
{
    auto* bitmap = new gui::CBitmap(100);
    frame.setBackground(bitmap);
    // Gives up the creator's reference. The frame holds its own, which keeps the bitmap alive for
    // the painting below.
    bitmap->forget();
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 0, 0), (CColor{0, 0, 200, 255}));
    // This is the last pixel of the 4 x 3 bitmap; with column and row swapped it would fall
    // outside.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 2), (CColor{180, 160, 200, 255}));
}

TEST_F(FrameTest, RefusesNullAndViewsItAlreadyHolds)
{
    auto* view = new PatchView(CRect(0, 0, 5, 5), gui::kRedCColor);
    EXPECT_FALSE(frame.addView(nullptr));
    EXPECT_TRUE(frame.addView(view));
    // A second entry for the same view would have the frame destroy it twice.
    EXPECT_FALSE(frame.addView(view));
    EXPECT_EQ(frame.getNbViews(), 1);
    EXPECT_EQ(frame.getView(1), nullptr);
    EXPECT_EQ(frame.getView(-1), nullptr);
}

TEST(FrameOwnership, DestroysItsViewsWithItself)
{
    bool first = false;
    bool second = false;
    {
        // The frame lives in an inner block so that its destructor runs before the flags are read;
        // the flags are declared outside and outlive both views.
        gui::CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
        frame.addView(new PatchView(CRect(0, 0, 5, 5), gui::kRedCColor, &first));
        frame.addView(new PatchView(CRect(5, 5, 10, 10), gui::kRedCColor, &second));
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST_F(FrameTest, RemovingAViewDestroysItOrHandsItBackAndShowsTheFrameAgain)
{
    bool destroyed = false;
    auto* kept = new PatchView(CRect(0, 0, 5, 5), gui::kRedCColor);
    auto* dropped = new PatchView(CRect(5, 5, 10, 10), gui::kBlueCColor, &destroyed);
    frame.addView(kept);
    frame.addView(dropped);
    frame.idle();
    // Without a second argument the view is destroyed, so the pointer must not be used after this
    // call.
    EXPECT_TRUE(frame.removeView(dropped));
    EXPECT_TRUE(destroyed);
    // Passing false hands ownership back to the caller, who has to delete the view at the end of
    // the test.
    EXPECT_TRUE(frame.removeView(kept, false));
    EXPECT_EQ(kept->getFrame(), nullptr);
    // A view the frame does not hold is refused and left alone, although the default is to destroy
    // it.
    EXPECT_FALSE(frame.removeView(kept));
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 6, 6), kFrameGrey);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 1, 1), kFrameGrey);
    delete kept;
}

TEST(FrameValidity, AFrameOfNoSizeIsNotValidAndIdlesHarmlessly)
{
    // A width of zero is enough, even with a height of 10. A context opened on such a frame is
    // invalid as well.
    gui::CFrame frame(CRect(0, 0, 0, 10), nullptr, nullptr);
    EXPECT_FALSE(frame.isValid());
    EXPECT_EQ(frame.getBackBuffer(), nullptr);
    frame.idle();
    gui::CDrawContext context(&frame);
    EXPECT_FALSE(context.isValid());
}

}  // namespace
