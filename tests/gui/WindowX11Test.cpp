// A frame with a parent window on a private X server: its own child
// window shows the back buffer, comes back after being covered, and leaves
// nothing behind. X errors anywhere in the process are counted by the
// fixture window and must stay at zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "BackBuffer.hpp"
#include "ScreenDepth.hpp"
#include "X11TestWindow.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CView.hpp"
#include "tests/support/XvfbServer.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::pixelAt;

namespace {

constexpr CColor kHostBlue{20, 40, 160, 255};
constexpr CColor kWindowColour{200, 180, 150, 255};

class StripeView : public gui::CView {
public:
    using gui::CView::CView;
    void draw(gui::CDrawContext* context) override
    {
        setDirty(false);
        context->setFillColor(gui::kRedCColor);
        context->fillRect(size);
    }
};

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        parent = std::make_unique<guitest::X11TestWindow>(100, 80, kHostBlue);
        ASSERT_TRUE(parent->isOpen());
        errorsBefore = guitest::X11TestWindow::errorCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
    }

    testsupport::XvfbServer server;
    std::unique_ptr<guitest::X11TestWindow> parent;
    int errorsBefore = 0;
};

TEST_F(FrameWindowTest, ShowsTheBackBufferInAChildWindowAtTheParentsOrigin)
{
    auto frame =
        std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent->asParentPointer(), nullptr);
    ASSERT_TRUE(frame->isValid());
    EXPECT_TRUE(frame->hasWindow());
    frame->setBackgroundColor(kWindowColour);
    frame->addView(new StripeView(CRect(10, 10, 20, 30)));
    frame->idle();
    parent->sync();

    ASSERT_EQ(parent->children().size(), 1u);
    const guitest::Screenshot shot = parent->screenshot();
    ASSERT_EQ(shot.width, 100);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(shot.at(x, y), pixelAt(frame->getBackBuffer(), x, y)) << x << ", " << y;
    }
    EXPECT_EQ(shot.at(15, 15), gui::kRedCColor);
    EXPECT_EQ(shot.at(70, 50), kHostBlue) << "outside the frame the parent shows";
}

TEST_F(FrameWindowTest, ShowsDirectPaintingAtOnceAndAgainAfterBeingCovered)
{
    auto frame = std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent->asParentPointer(),
                                               nullptr, kWindowColour);
    ASSERT_TRUE(frame->isValid());
    frame->idle();
    {
        // Painting outside the frame's repaint, as a needle does.
        gui::CDrawContext context(frame.get());
        context.setFrameColor(gui::kGreenCColor);
        context.setLineWidth(3);
        context.moveTo(CPoint(30, 5));
        context.lineTo(CPoint(30, 35));
    }
    parent->sync();
    EXPECT_EQ(parent->screenshot().at(30, 20), gui::kGreenCColor);

    parent->coverAndUncover(0, 0, 100, 80);
    // Until the frame answers the exposure, the window shows its background.
    EXPECT_EQ(parent->screenshot().at(30, 20), kWindowColour);
    frame->idle();
    parent->sync();
    const guitest::Screenshot shot = parent->screenshot();
    EXPECT_EQ(shot.at(29, 20), gui::kGreenCColor);
    EXPECT_EQ(shot.at(31, 34), gui::kGreenCColor);
    EXPECT_EQ(shot.at(20, 20), kWindowColour);
}

TEST_F(FrameWindowTest, DestroyingTheFrameRemovesItsWindow)
{
    auto frame =
        std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent->asParentPointer(), nullptr);
    frame->idle();
    parent->sync();
    ASSERT_EQ(parent->children().size(), 1u);
    frame.reset();
    parent->sync();
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(parent->screenshot().at(10, 10), kHostBlue);
}

// An X error on the frame's connection would end the process (Xlib's
// default handler), so surviving is half the test; the other half is that
// the frame goes on painting its back buffer, and that the next frame, in
// a new parent, shows as any frame does.
TEST_F(FrameWindowTest, SurvivesAParentThatTheHostDestroyedFirst)
{
    auto frame =
        std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent->asParentPointer(), nullptr);
    frame->idle();
    parent->destroy();
    frame->idle();
    {
        gui::CDrawContext context(frame.get());
        context.setFillColor(gui::kRedCColor);
        context.fillRect(CRect(0, 0, 60, 40));
    }
    EXPECT_EQ(pixelAt(frame->getBackBuffer(), 30, 20), gui::kRedCColor);
    frame.reset();

    guitest::X11TestWindow nextParent(100, 80, kHostBlue);
    ASSERT_TRUE(nextParent.isOpen());
    auto next = std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), nextParent.asParentPointer(),
                                              nullptr, kWindowColour);
    ASSERT_TRUE(next->isValid());
    next->idle();
    nextParent.sync();
    EXPECT_EQ(nextParent.screenshot().at(30, 20), kWindowColour);
}

// GTK 3 and compositing hosts give their windows a 32-bit visual; the
// frame's window keeps the screen's own visual and colormap inside it.
TEST_F(FrameWindowTest, OpensInsideAParentOfAnotherVisual)
{
    guitest::X11TestWindow argbParent(100, 80, kHostBlue, guitest::X11TestWindow::Depth::Argb32);
    ASSERT_TRUE(argbParent.isOpen()) << "the X server offers no 32-bit visual";
    auto frame =
        std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), argbParent.asParentPointer(), nullptr);
    ASSERT_TRUE(frame->isValid());
    EXPECT_TRUE(frame->hasWindow());
    frame->setBackgroundColor(kWindowColour);
    frame->addView(new StripeView(CRect(10, 10, 20, 30)));
    frame->idle();
    argbParent.sync();
    EXPECT_EQ(argbParent.children().size(), 1u);
}

TEST_F(FrameWindowTest, ANonexistentParentGivesAnInvalidFrameWithoutAnXError)
{
    // Window ids of a client carry its resource base; this one belongs to no one.
    void* noWindow = reinterpret_cast<void*>(uintptr_t(0x1FFFFF));
    gui::CFrame frame(CRect(0, 0, 60, 40), noWindow, nullptr);
    EXPECT_FALSE(frame.isValid());
    frame.idle();
}

TEST(FrameWindowWithoutServer, AnUnusableDisplayGivesAnInvalidFrame)
{
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", ":65000", 1);  // no server there
    gui::CFrame frame(CRect(0, 0, 60, 40), reinterpret_cast<void*>(uintptr_t(0x400001)), nullptr);
    EXPECT_FALSE(frame.isValid());
    frame.idle();
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// Screens of other depths: the window draws on the screen's own TrueColor
// visual (16 and 30 bits), or on a TrueColor visual of its own where the
// screen's visual is PseudoColor (8 bits). Every pixel is the back buffer's
// colour, as near as the visual's levels allow.
using guitest::depthName;
using guitest::ScreenDepth;

// Vertical stripes, four pixels wide, in colours that use every channel.
class ColourStripesView : public gui::CView {
public:
    using gui::CView::CView;
    void draw(gui::CDrawContext* context) override
    {
        setDirty(false);
        static constexpr CColor kColours[] = {
            {192, 192, 192, 255}, {255, 204, 102, 255}, {80, 191, 247, 255}, {255, 51, 0, 255},
            {0, 255, 0, 255},     {0, 0, 255, 255},     {1, 2, 3, 255},      {254, 253, 252, 255},
            {127, 128, 129, 255}, {0, 0, 0, 255},       {255, 255, 255, 255}};
        int x = size.left;
        for (int i = 0; x < size.right; ++i, x += 4) {
            context->setFillColor(kColours[i % (sizeof kColours / sizeof kColours[0])]);
            context->fillRect(CRect(x, size.top, std::min(x + 4, size.right), size.bottom));
        }
    }
};

void expectNear(const guitest::Screenshot& shot, int x, int y, const CColor& expected,
                int tolerance)
{
    const CColor got = shot.at(x, y);
    EXPECT_NEAR(got.red, expected.red, tolerance) << x << ", " << y;
    EXPECT_NEAR(got.green, expected.green, tolerance) << x << ", " << y;
    EXPECT_NEAR(got.blue, expected.blue, tolerance) << x << ", " << y;
}

class FrameWindowOnScreenDepth : public ::testing::TestWithParam<ScreenDepth> {};

TEST_P(FrameWindowOnScreenDepth, ShowsTheBackBufferAsNearAsTheVisualAllows)
{
    const ScreenDepth screen = GetParam();
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(screen.depth));
    guitest::X11TestWindow parent(100, 80, kHostBlue);
    ASSERT_TRUE(parent.isOpen());
    const int errorsBefore = guitest::X11TestWindow::errorCount();

    auto frame = std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent.asParentPointer(),
                                               nullptr, kWindowColour);
    ASSERT_TRUE(frame->isValid()) << "no window on a " << screen.depth << "-bit screen";
    parent.sync();
    const guitest::Screenshot unpainted = parent.screenshotOfChild(60, 40);
    ASSERT_EQ(unpainted.width, 60);
    expectNear(unpainted, 30, 20, kWindowColour, screen.tolerance);

    frame->addView(new ColourStripesView(CRect(0, 10, 60, 30)));
    frame->idle();
    parent.sync();
    const guitest::Screenshot shot = parent.screenshotOfChild(60, 40);
    ASSERT_EQ(shot.width, 60);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x)
            expectNear(shot, x, y, pixelAt(frame->getBackBuffer(), x, y), screen.tolerance);
    }
    EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
}

// 5-6-5 bits: half of 255 / 31; 10 bits: exact after rounding; 3-3-2 bits:
// half of 255 / 3.
INSTANTIATE_TEST_SUITE_P(Screens, FrameWindowOnScreenDepth,
                         ::testing::Values(ScreenDepth{16, 5}, ScreenDepth{30, 1},
                                           ScreenDepth{8, 43}),
                         depthName);

}  // namespace
