// Mouse input through a frame's Win32 window, under Wine: button and wheel
// messages posted to the frame's window reach the views at the frame's idle
// in frame coordinates at every display scale, and the controls work by
// them. The messages go through the thread's queue and the window
// procedure, as a host's message loop delivers a user's clicks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CountingListener.hpp"
#include "MouseScenes.hpp"
#include "RecordingView.hpp"
#include "gui/CFrame.hpp"
#include "gui/CPopupList.hpp"

using gui::CPoint;
using gui::CRect;
using guitest::OfferedEvent;
using guitest::RecordingView;

namespace {

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// WM_MOUSEWHEEL's wParam: the signed delta in the high word, no keys.
WPARAM wheelWParam(int delta)
{
    return WPARAM(uint16_t(int16_t(delta))) << 16;
}

// A top-level window of the test's own as the frame's parent, as a host's.
class FrameMouseWin32 : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        parent =
            CreateWindowExW(0, L"STATIC", L"Tonewise mouse test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            0, 0, 260, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        pumpMessages();
    }
    void TearDown() override
    {
        frame.reset();
        if (parent != nullptr)
            DestroyWindow(parent);
        pumpMessages();
    }

    void makeFrame(int scale)
    {
        frame = std::make_unique<gui::CFrame>(guitest::kMouseFrameSize, parent, nullptr,
                                              gui::kGreyCColor, scale);
        ASSERT_TRUE(frame->hasWindow());
        window = reinterpret_cast<HWND>(frame->getWindowHandle());
    }

    // Posts a message with a position in the window's device pixels
    // (WM_MOUSEWHEEL's on the screen, as the system gives it).
    void post(UINT message, WPARAM wParam, const CPoint& at)
    {
        POINT position{at.x, at.y};
        if (message == WM_MOUSEWHEEL)
            ClientToScreen(window, &position);
        PostMessageW(window, message, wParam, MAKELPARAM(position.x, position.y));
    }
    void click(const CPoint& at, bool right = false)
    {
        post(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
        post(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    }
    // The host's loop, then its idle call.
    void deliver()
    {
        pumpMessages();
        frame->idle();
    }

    HWND parent = nullptr;
    std::unique_ptr<gui::CFrame> frame;
    HWND window = nullptr;
};

TEST_P(FrameMouseWin32, DeliversButtonsAndTheWheelInFrameCoordinates)
{
    const int k = GetParam();
    makeFrame(k);
    auto* view = new RecordingView(guitest::kRecordingViewRect);
    frame->addView(view);
    frame->idle();

    const CPoint at = guitest::lastDevicePixel(guitest::kClickPoint, k);
    const CPoint wheelAt = guitest::firstDevicePixel(guitest::kWheelPoint, k);
    click(at);
    post(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, at);
    post(WM_RBUTTONUP, MK_SHIFT, at);
    post(WM_MOUSEWHEEL, wheelWParam(WHEEL_DELTA), wheelAt);
    post(WM_MOUSEWHEEL, wheelWParam(-2 * WHEEL_DELTA), wheelAt);
    deliver();
    EXPECT_EQ(view->offered, guitest::expectedClickEvents(-2));
}

TEST_P(FrameMouseWin32, TheControlsWorkByClicks)
{
    using guitest::ControlsScene;
    const int k = GetParam();
    makeFrame(k);
    guitest::CountingListener listener;
    const ControlsScene scene(*frame, &listener);
    frame->idle();

    click(guitest::firstDevicePixel(ControlsScene::kChoicePoint, k));
    deliver();
    ASSERT_NE(scene.choice->getOpenList(), nullptr);
    const CRect chosen = scene.choice->getOpenList()->getEntryRect(ControlsScene::kChosenEntry);
    click(guitest::firstDevicePixel(CPoint(chosen.left + 5, chosen.top + 5), k));
    deliver();
    EXPECT_EQ(scene.choice->getOpenList(), nullptr);
    EXPECT_EQ(scene.choice->getCurrent(), ControlsScene::kChosenEntry);

    click(guitest::firstDevicePixel(ControlsScene::kIncreasePoint, k));
    click(guitest::firstDevicePixel(ControlsScene::kDecreasePoint, k), true);
    deliver();
    EXPECT_NEAR(scene.stepper->getValue(), ControlsScene::kSteppedPitchHz, 1e-4);
    ASSERT_EQ(listener.changes.size(), ControlsScene::kChanges);
    EXPECT_EQ(listener.changes[0].control, scene.choice);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameMouseWin32, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

TEST_F(FrameMouseWin32, AFrameWithoutViewsThatTakeClicksHandsNoneOut)
{
    makeFrame(1);
    auto* plain = new RecordingView(CRect(0, 0, 60, 40), false);
    frame->addView(plain);
    frame->idle();
    click(CPoint(30, 20));
    deliver();
    EXPECT_TRUE(plain->offered.empty());

    auto* taking = new RecordingView(CRect(0, 0, 30, 40));
    frame->addView(taking);
    frame->idle();
    click(CPoint(40, 20));
    click(CPoint(10, 20));
    deliver();
    EXPECT_EQ(plain->offered.size(), 1u) << "offered the press beside the taker, not its release";
    EXPECT_EQ(taking->offered.size(), 2u);
}

}  // namespace
