// The step control: which click moves the value by how much, within its
// limits, and what it paints.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BackBuffer.hpp"
#include "CountingListener.hpp"
#include "gui/CFrame.hpp"
#include "gui/CStepControl.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CRect;
using gui::CStepControl;
using guitest::pixelAt;

namespace {

constexpr CColor kFrameGrey{180, 190, 200, 255};
// Right and bottom are exclusive: 40 wide, split into two squares of 20.
constexpr CRect kButtons{10, 10, 50, 30};  // "-" 10 .. 29, "+" 30 .. 49

// What the test does to the control. BetweenNeither presses beside it, not between its buttons.
enum class Where { Decrease, Increase, BetweenNeither, Wheel };

struct StepCase {
    const char* name;
    float start;
    Where where;
    // Mouse button and modifier flags together, as the frame takes them. It is 0 for the wheel
    // cases.
    int32_t buttons;
    // Read only for Where::Wheel. Positive is up.
    int32_t wheelSteps;
    float expected;
};

void PrintTo(const StepCase& stepCase, std::ostream* out)
{
    *out << stepCase.name;
}

class StepControlClick : public ::testing::TestWithParam<StepCase> {};

// A reference pitch: 400 .. 480 Hz in steps of 0.1 Hz, 1 Hz for the large step.
TEST_P(StepControlClick, MovesTheValueByItsStepWithinItsLimits)
{
    // Each case gets a new frame, control and listener, so no change carries over from one to the
    // next.
    const StepCase& c = GetParam();
    gui::CFrame frame(CRect(0, 0, 60, 40), nullptr, nullptr, kFrameGrey);
    guitest::CountingListener listener;
    // Handed to the frame by addView and not deleted here. The last two arguments are the step and
    // the large step.
    auto* stepper = new CStepControl(kButtons, &listener, 3, 0.1f, 1.0f);
    stepper->setMin(400.0f);
    stepper->setMax(480.0f);
    stepper->setValue(c.start);
    frame.addView(stepper);
    frame.idle();

    const CPoint decrease(15, 20);
    const CPoint increase(45, 20);
    switch (c.where) {
    case Where::Decrease:
        EXPECT_TRUE(frame.mouseDown(decrease, c.buttons));
        break;
    case Where::Increase:
        EXPECT_TRUE(frame.mouseDown(increase, c.buttons));
        break;
    // x 55 is past the control's right edge at 50 but still inside the 60 wide frame.
    case Where::BetweenNeither:
        EXPECT_FALSE(frame.mouseDown(CPoint(55, 20), c.buttons)) << "outside the control";
        break;
    case Where::Wheel:
        // The pointer is over the plus button in every wheel case, so the one that lowers the
        // value shows that the wheel's direction decides, not the button beneath.
        EXPECT_TRUE(frame.mouseWheel(increase, c.wheelSteps, c.buttons));
        break;
    }
    // 0.1 has no exact float, and floats near 440 lie about 0.00003 apart, so the sum is compared
    // with a tolerance.
    EXPECT_NEAR(stepper->getValue(), c.expected, 1e-4);
    // Exact comparison works here because a case without a change gives the same literal for both.
    if (c.expected == c.start) {
        EXPECT_TRUE(listener.changes.empty()) << "no change, no report";
    } else {
        // One action gives one report, even when the wheel moves two steps at once.
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].control, stepper);
        EXPECT_NEAR(listener.changes[0].value, c.expected, 1e-4);
        // The frame hasn't idled since the change, so the control must still be waiting to be
        // repainted.
        EXPECT_TRUE(stepper->isDirty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, StepControlClick,
    ::testing::Values(
        StepCase{"LeftOnPlusRaisesByTheStep", 440.0f, Where::Increase, gui::kLButton, 0, 440.1f},
        StepCase{"LeftOnMinusLowersByTheStep", 440.0f, Where::Decrease, gui::kLButton, 0, 439.9f},
        StepCase{"RightOnPlusRaisesByTheLargeStep", 440.0f, Where::Increase, gui::kRButton, 0,
                 441.0f},
        StepCase{"ShiftOnMinusLowersByTheLargeStep", 440.0f, Where::Decrease,
                 gui::kLButton | gui::kShift, 0, 439.0f},
        StepCase{"AtTheTopPlusDoesNothing", 480.0f, Where::Increase, gui::kLButton, 0, 480.0f},
        StepCase{"NearTheTopALargeStepStopsAtIt", 479.5f, Where::Increase, gui::kRButton, 0,
                 480.0f},
        StepCase{"AtTheBottomMinusDoesNothing", 400.0f, Where::Decrease, gui::kLButton, 0, 400.0f},
        StepCase{"WheelUpTwoNotchesRaisesTwoSteps", 440.0f, Where::Wheel, 0, 2, 440.2f},
        StepCase{"WheelDownLowers", 440.0f, Where::Wheel, 0, -1, 439.9f},
        StepCase{"AClickBesideItDoesNothing", 440.0f, Where::BetweenNeither, gui::kLButton, 0,
                 440.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepControl, PaintsTwoBoxesWithAMinusAndAPlusInItsColours)
{
    gui::CFrame frame(CRect(0, 0, 60, 40), nullptr, nullptr, kFrameGrey);
    // Built without a listener, since only painting is checked.
    auto* stepper = new CStepControl(kButtons, nullptr, 0, 1.0f);
    // Three different colours, so that each probe below can tell which part painted it.
    const gui::CBoxColors colours{{250, 200, 0, 255}, {0, 0, 60, 255}, {0, 120, 0, 255}};
    const CColor kSymbol = colours.text;
    stepper->setColors(colours);
    frame.addView(stepper);
    frame.idle();
    // The control splits at x 30, and the two buttons share that edge without overlapping.
    EXPECT_EQ(stepper->getDecreaseButton(), CRect(10, 10, 30, 30));
    EXPECT_EQ(stepper->getIncreaseButton(), CRect(30, 10, 50, 30));
    const gui::PixelImage* buffer = frame.getBackBuffer();
    for (const CRect& button : {stepper->getDecreaseButton(), stepper->getIncreaseButton()}) {
        EXPECT_EQ(pixelAt(buffer, button.left, button.top + 2), colours.frame);
        EXPECT_EQ(pixelAt(buffer, button.left + 2, button.top + 2), colours.back);
        // The middle of a 20 pixel button, from which the symbols are measured.
        const CPoint centre(button.left + 10, button.top + 10);
        // The bar reaches 5 pixels to each side of the centre, 11 in all, and the pixels at 6 are
        // background again. Both symbols have it.
        EXPECT_EQ(pixelAt(buffer, centre.x - 5, centre.y), kSymbol) << "the bar";
        EXPECT_EQ(pixelAt(buffer, centre.x + 5, centre.y), kSymbol);
        EXPECT_EQ(pixelAt(buffer, centre.x - 6, centre.y), colours.back);
        EXPECT_EQ(pixelAt(buffer, centre.x + 6, centre.y), colours.back);
    }
    const CPoint minus(20, 20);
    const CPoint plus(40, 20);
    // Three pixels above the centre is clear of the bar, so only the plus's post can colour it.
    // This is what tells the two symbols apart.
    EXPECT_EQ(pixelAt(buffer, minus.x, minus.y - 3), colours.back) << "no post in the minus";
    EXPECT_EQ(pixelAt(buffer, plus.x, plus.y - 3), kSymbol) << "the plus's post";
    EXPECT_EQ(pixelAt(buffer, plus.x, plus.y + 4), kSymbol);
}

}  // namespace
