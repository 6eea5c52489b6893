// The LED meter: how many LEDs a value lights, and how fast a falling
// value sinks. Test images 102 (lit, green) and 103 (unlit, dark grey) are
// 20 x 20 pixels; a 20 x 4 meter of 20 LEDs has one pixel column per LED.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BackBuffer.hpp"
#include "gui/CBitmap.hpp"
#include "gui/CFrame.hpp"
#include "gui/CVuMeter.hpp"

using gui::CColor;
using gui::CRect;
using guitest::pixelAt;

namespace {

// Feeds values to a meter in a frame without a window and counts the lit LEDs in the back buffer.
// A rise shows at the next repaint, while a fall takes one step per repaint, so the number of
// idle() calls is part of what each test checks. The horizontal tests share a fixture with one
// pixel column per LED; the vertical test builds its own meter.
constexpr CColor kUnlit{10, 10, 10, 255};

class VuMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* lit = new gui::CBitmap(102);
        auto* unlit = new gui::CBitmap(103);
        meter = new gui::CVuMeter(CRect(5, 2, 25, 6), lit, unlit, 20, gui::kHorizontal);
        // Drops the creator's references; the meter keeps its own and goes on painting with both
        // bitmaps.
        lit->forget();
        unlit->forget();
        frame.addView(meter);
        frame.idle();
    }

    // Lit LEDs as shown in the back buffer: green columns from the left.
    int litColumns()
    {
        int lit = 0;
        for (int x = 5; x < 25; ++x) {
            const CColor top = pixelAt(frame.getBackBuffer(), x, 2);
            const CColor bottom = pixelAt(frame.getBackBuffer(), x, 5);
            EXPECT_EQ(top, bottom);
            if (top == gui::kGreenCColor)
                ++lit;
            else
                EXPECT_EQ(top, kUnlit) << "column " << x;
        }
        // The count alone would accept gaps, so this pass checks that the lit columns are the
        // first ones: 10 lit LEDs must be columns 5 to 14.
        for (int x = 5; x < 5 + lit; ++x)
            EXPECT_EQ(pixelAt(frame.getBackBuffer(), x, 3), gui::kGreenCColor)
                << "not from the left";
        return lit;
    }

    void show(float value)
    {
        meter->setValue(value);
        // Forces exactly one repaint even if the value is unchanged, which also means one step of
        // any fall.
        meter->setDirty(true);
        frame.idle();
    }

    gui::CFrame frame{CRect(0, 0, 30, 8), nullptr, nullptr};
    gui::CVuMeter* meter = nullptr;
};

TEST_F(VuMeterTest, LightsLedsFromTheLeftInProportionToTheValue)
{
    // The count is the value times 20, rounded: 0.74 gives 14.8 and lights 15. Values above 1
    // light all 20.
    const struct {
        float value;
        int lit;
    } cases[] = {{0.0f, 0}, {0.05f, 1}, {0.5f, 10}, {0.74f, 15}, {1.0f, 20}, {1.7f, 20}};
    for (const auto& c : cases) {
        // Rising values show at once; let the meter sink to 0 first.
        meter->setValue(0.0f);
        // A fall from full takes ten repaints of a tenth each, so twelve reach 0 from any earlier
        // case.
        for (int i = 0; i < 12; ++i) {
            meter->setDirty(true);
            frame.idle();
        }
        show(c.value);
        EXPECT_EQ(meter->getLitLeds(), c.lit) << "value " << c.value;
        EXPECT_EQ(litColumns(), c.lit) << "value " << c.value;
    }
}

TEST_F(VuMeterTest, AFallingValueSinksByATenthPerRepaint)
{
    show(1.0f);
    ASSERT_EQ(litColumns(), 20);
    meter->setValue(0.0f);
    // A tenth of 20 LEDs is two per repaint. The second 0 checks that the fall stops there.
    const int expected[] = {18, 16, 14, 12, 10, 8, 6, 4, 2, 0, 0};
    for (int lit : expected) {
        meter->setDirty(true);
        frame.idle();
        EXPECT_EQ(litColumns(), lit);
    }
}

TEST_F(VuMeterTest, KeepsRepaintingWhileItFallsWithoutBeingMarkedDirty)
{
    show(1.0f);
    meter->setValue(0.55f);
    // Nothing marks the meter dirty from here on. The five repaints show 0.9, 0.8, 0.7, 0.6 and
    // then 0.55, where the last step is cut short at the target; 0.55 of 20 is 11 LEDs.
    frame.idle();
    EXPECT_EQ(litColumns(), 18);
    frame.idle();
    frame.idle();
    frame.idle();
    frame.idle();
    EXPECT_NEAR(meter->getShownValue(), 0.55f, 1e-6f);
    EXPECT_EQ(litColumns(), 11);
    EXPECT_FALSE(meter->isDirty());
}

TEST_F(VuMeterTest, ARiseShowsAtOnce)
{
    show(0.2f);
    show(0.7f);
    EXPECT_EQ(litColumns(), 14);
}

TEST_F(VuMeterTest, NotANumberShowsAsNothing)
{
    show(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(litColumns(), 0);
}

TEST(VuMeterVertical, LightsLedsFromTheBottom)
{
    gui::CFrame frame(CRect(0, 0, 8, 30), nullptr, nullptr);
    auto* lit = new gui::CBitmap(102);
    auto* unlit = new gui::CBitmap(103);
    // 4 wide, 20 high: each of the 4 LEDs is 5 rows.
    auto* meter = new gui::CVuMeter(CRect(2, 2, 6, 22), lit, unlit, 4, gui::kVertical);
    lit->forget();
    unlit->forget();
    frame.addView(meter);
    meter->setValue(0.5f);
    frame.idle();
    // Half of 4 LEDs is two, or ten rows: 12 to 21 are lit and 2 to 11 are not. Rows 12 and 11 are
    // the two sides of that border.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 21), gui::kGreenCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 12), gui::kGreenCColor);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 11), kUnlit);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), 3, 2), kUnlit);
}

}  // namespace
