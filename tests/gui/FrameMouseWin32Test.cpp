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
#include "RecordingView.hpp"
#include "gui/CChoiceControl.hpp"
#include "gui/CFrame.hpp"
#include "gui/CPopupList.hpp"
#include "gui/CStepControl.hpp"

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
        frame = std::make_unique<gui::CFrame>(CRect(0, 0, 60, 40), parent, nullptr,
                                              gui::kGreyCColor, scale);
        ASSERT_TRUE(frame->hasWindow());
        window = reinterpret_cast<HWND>(frame->getWindowHandle());
    }

    // Posts a message with a position in the window's device pixels
    // (WM_MOUSEWHEEL's on the screen, as the system gives it).
    void post(UINT message, WPARAM wParam, int x, int y)
    {
        POINT at{x, y};
        if (message == WM_MOUSEWHEEL)
            ClientToScreen(window, &at);
        PostMessageW(window, message, wParam, MAKELPARAM(at.x, at.y));
    }
    void click(int x, int y, bool right = false)
    {
        post(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, x, y);
        post(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, x, y);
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
    auto* view = new RecordingView(CRect(10, 10, 30, 30));
    frame->addView(view);
    frame->idle();

    const int x = 20 * k + k - 1;
    const int y = 15 * k + k - 1;
    click(x, y);
    post(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, x, y);
    post(WM_RBUTTONUP, MK_SHIFT, x, y);
    post(WM_MOUSEWHEEL, wheelWParam(WHEEL_DELTA), 11 * k, 28 * k);
    post(WM_MOUSEWHEEL, wheelWParam(-2 * WHEEL_DELTA), 11 * k, 28 * k);
    deliver();
    const std::vector<OfferedEvent> expected = {
        {OfferedEvent::Down, {20, 15}, gui::kLButton, 0},
        {OfferedEvent::Up, {20, 15}, gui::kLButton, 0},
        {OfferedEvent::Down, {20, 15}, gui::kRButton | gui::kShift, 0},
        {OfferedEvent::Up, {20, 15}, gui::kRButton | gui::kShift, 0},
        {OfferedEvent::Wheel, {11, 28}, 0, 1},
        {OfferedEvent::Wheel, {11, 28}, 0, -2},
    };
    EXPECT_EQ(view->offered, expected);
}

TEST_P(FrameMouseWin32, TheControlsWorkByClicks)
{
    const int k = GetParam();
    makeFrame(k);
    guitest::CountingListener listener;
    auto* choice = new gui::CChoiceControl(CRect(2, 2, 50, 16), &listener, 1);
    choice->addEntry("Equal");
    choice->addEntry("Just");
    auto* stepper = new gui::CStepControl(CRect(2, 24, 26, 36), &listener, 2, 0.1f, 1.0f);
    stepper->setMin(400.0f);
    stepper->setMax(480.0f);
    stepper->setValue(440.0f);
    frame->addView(choice);
    frame->addView(stepper);
    frame->idle();

    click(10 * k, 10 * k);
    deliver();
    ASSERT_NE(choice->getOpenList(), nullptr);
    const CRect second = choice->getOpenList()->getEntryRect(1);
    click((second.left + 5) * k, (second.top + 5) * k);
    deliver();
    EXPECT_EQ(choice->getOpenList(), nullptr);
    EXPECT_EQ(choice->getCurrent(), 1);

    click(20 * k, 30 * k);
    click(5 * k, 30 * k, true);
    deliver();
    EXPECT_NEAR(stepper->getValue(), 439.1f, 1e-4);
    ASSERT_EQ(listener.changes.size(), 3u);
    EXPECT_EQ(listener.changes[0].control, choice);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameMouseWin32, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

TEST_F(FrameMouseWin32, AFrameWithoutViewsThatTakeClicksHandsNoneOut)
{
    makeFrame(1);
    auto* plain = new RecordingView(CRect(0, 0, 60, 40), false);
    frame->addView(plain);
    frame->idle();
    click(30, 20);
    deliver();
    EXPECT_TRUE(plain->offered.empty());

    auto* taking = new RecordingView(CRect(0, 0, 30, 40));
    frame->addView(taking);
    frame->idle();
    click(40, 20);
    click(10, 20);
    deliver();
    EXPECT_EQ(plain->offered.size(), 1u) << "offered the press beside the taker, not its release";
    EXPECT_EQ(taking->offered.size(), 2u);
}

}  // namespace
