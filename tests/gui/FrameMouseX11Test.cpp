// Mouse input through a frame's X11 window on a private X server: real
// button events made with the XTEST extension reach the views at the
// frame's idle in frame coordinates at every display scale, the controls
// work by real clicks, and a frame without controls that take clicks
// leaves them to the host's window.
#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CountingListener.hpp"
#include "MouseScenes.hpp"
#include "RecordingView.hpp"
#include "X11TestWindow.hpp"
#include "gui/CFrame.hpp"
#include "gui/CPopupList.hpp"
#include "tests/support/XvfbServer.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using guitest::OfferedEvent;
using guitest::RecordingView;

namespace {

constexpr CColor kHostBlue{20, 40, 160, 255};
constexpr CColor kWindowColour{200, 180, 150, 255};
constexpr std::chrono::seconds kPatience{5};

// The server's pointer, moved and pressed as a user's would be, on the
// test's own connection.
class FakePointer {
public:
    explicit FakePointer(const guitest::X11TestWindow& parent) : parent(parent) {}

    // Presses and releases X button number button at a pixel of the parent
    // window, with Shift held when shift is true.
    void click(const CPoint& at, unsigned int button, bool shift = false)
    {
        Display* display = parent.display();
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, parent.id(), DefaultRootWindow(display), at.x, at.y, &rootX,
                              &rootY, &child);
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
        XSync(display, False);
    }

private:
    const guitest::X11TestWindow& parent;
};

// Idles the frame, as a host does, until done() holds or patience runs out.
bool idleUntil(gui::CFrame& frame, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame.idle();
    }
    return true;
}

class FrameMouseX11 : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        parent = std::make_unique<guitest::X11TestWindow>(200, 150, kHostBlue);
        ASSERT_TRUE(parent->isOpen());
        ASSERT_TRUE(XTestQueryExtension(parent->display(), &eventBase, &errorBase, &major, &minor))
            << "the X server has no XTEST";
        pointer = std::make_unique<FakePointer>(*parent);
        errorsBefore = guitest::X11TestWindow::errorCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
    }

    std::unique_ptr<gui::CFrame> makeFrame(int scale)
    {
        auto frame = std::make_unique<gui::CFrame>(
            guitest::kMouseFrameSize, parent->asParentPointer(), nullptr, kWindowColour, scale);
        EXPECT_TRUE(frame->hasWindow());
        return frame;
    }

    testsupport::XvfbServer server;
    std::unique_ptr<guitest::X11TestWindow> parent;
    std::unique_ptr<FakePointer> pointer;
    int errorsBefore = 0;
};

TEST_P(FrameMouseX11, DeliversButtonsAndTheWheelInFrameCoordinates)
{
    const int k = GetParam();
    auto frame = makeFrame(k);
    auto* view = new RecordingView(guitest::kRecordingViewRect);
    frame->addView(view);
    frame->idle();  // asks for mouse input
    parent->sync();

    const CPoint at = guitest::lastDevicePixel(guitest::kClickPoint, k);
    const CPoint wheelAt = guitest::firstDevicePixel(guitest::kWheelPoint, k);
    pointer->click(at, Button1);
    pointer->click(at, Button3, true);
    pointer->click(wheelAt, Button4);
    pointer->click(wheelAt, Button5);
    const std::vector<OfferedEvent> expected = guitest::expectedClickEvents(-1);
    ASSERT_TRUE(idleUntil(*frame, [&] { return view->offered.size() >= expected.size(); }))
        << view->offered.size() << " events arrived";
    frame->idle();
    EXPECT_EQ(view->offered, expected);
}

TEST_P(FrameMouseX11, TheControlsWorkByRealClicks)
{
    using guitest::ControlsScene;
    const int k = GetParam();
    auto frame = makeFrame(k);
    guitest::CountingListener listener;
    const ControlsScene scene(*frame, &listener);
    frame->idle();
    parent->sync();

    pointer->click(guitest::firstDevicePixel(ControlsScene::kChoicePoint, k), Button1);
    ASSERT_TRUE(idleUntil(*frame, [&] { return scene.choice->getOpenList() != nullptr; }));
    frame->idle();
    parent->sync();
    const gui::CPopupList* list = scene.choice->getOpenList();
    const CRect current = list->getEntryRect(0);
    EXPECT_EQ(parent->screenshot().at((current.right - 2) * k, (current.top + 1) * k),
              gui::kDefaultBoxColors.highlight)
        << "the list on the screen";
    const CRect chosen = list->getEntryRect(ControlsScene::kChosenEntry);
    pointer->click(guitest::firstDevicePixel(CPoint(chosen.left + 5, chosen.top + 5), k), Button1);
    ASSERT_TRUE(idleUntil(*frame, [&] { return scene.choice->getOpenList() == nullptr; }));
    EXPECT_EQ(scene.choice->getCurrent(), ControlsScene::kChosenEntry);

    pointer->click(guitest::firstDevicePixel(ControlsScene::kIncreasePoint, k), Button1);
    pointer->click(guitest::firstDevicePixel(ControlsScene::kDecreasePoint, k), Button3);
    ASSERT_TRUE(
        idleUntil(*frame, [&] { return listener.changes.size() >= ControlsScene::kChanges; }));
    EXPECT_NEAR(scene.stepper->getValue(), ControlsScene::kSteppedPitchHz, 1e-4);
    EXPECT_EQ(listener.changes[0].control, scene.choice);
    EXPECT_EQ(listener.changes[1].control, scene.stepper);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameMouseX11, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// The host's window sees a click through the frame's window (tunerhost's
// context menu on the editor) until a view that takes clicks is added.
TEST_F(FrameMouseX11, ClicksReachTheHostUntilAViewTakesThem)
{
    auto frame = makeFrame(1);
    auto* plain = new RecordingView(CRect(0, 0, 60, 40), false);
    frame->addView(plain);
    frame->idle();
    XSelectInput(parent->display(), parent->id(), ButtonPressMask);
    parent->sync();

    const auto hostGotAPress = [&] {
        XEvent event;
        return XCheckWindowEvent(parent->display(), parent->id(), ButtonPressMask, &event) == True;
    };
    pointer->click(CPoint(30, 20), Button3);
    EXPECT_TRUE(idleUntil(*frame, hostGotAPress)) << "the host's window got no click";
    EXPECT_TRUE(plain->offered.empty());

    auto* taking = new RecordingView(CRect(0, 0, 60, 40));
    frame->addView(taking);
    frame->idle();
    parent->sync();
    pointer->click(CPoint(30, 20), Button3);
    ASSERT_TRUE(idleUntil(*frame, [&] { return taking->offered.size() == 2; }));
    parent->sync();
    EXPECT_FALSE(hostGotAPress()) << "the frame took it";
}

}  // namespace
