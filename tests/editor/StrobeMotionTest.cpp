// The strobe's phase on a clock of the test's: the speed per cent, its top,
// the wrap at the period and a clock that goes back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>

#include "tuner/editor/StrobeMotion.hpp"

namespace {

using std::chrono::milliseconds;
using tuner::StrobeMotion;

// Drives a StrobeMotion with time points made up by the test instead of a real clock, so each
// expected phase is plain arithmetic. The parameterized suite gives every deviation a fresh object
// and checks its speed and wrapped phase. The other test keeps one object through a chain of
// calls, so each expectation there rests on the calls before it.
constexpr double kPeriodPixels = 24.0;

struct MotionCase {
    float deviationCents;
    double pixelsPerSecond;
};

void PrintTo(const MotionCase& motionCase, std::ostream* out)
{
    *out << motionCase.deviationCents << " cents";
}

class StrobeMotionSpeed : public ::testing::TestWithParam<MotionCase> {};

TEST_P(StrobeMotionSpeed, MovesSixPixelsASecondPerCentUpToFifteenCents)
{
    const MotionCase motionCase = GetParam();
    StrobeMotion motion(kPeriodPixels);
    const StrobeMotion::TimePoint start{std::chrono::hours(1)};
    motion.advance(start);
    motion.follow(motionCase.deviationCents);
    // Deviations come as floats: 0.1f is a little more than a tenth.
    EXPECT_NEAR(motion.getSpeedPixelsPerSecond(), motionCase.pixelsPerSecond, 1e-6);
    motion.advance(start + milliseconds(250));
    // fmod keeps the sign of its first argument, so ten whole periods are added to keep a backward
    // move positive. At -90 pixels a second the move is -22.5; plus 240 it is 217.5, which leaves
    // 1.5.
    const double expected =
        std::fmod(motionCase.pixelsPerSecond * 0.25 + 10 * kPeriodPixels, kPeriodPixels);
    EXPECT_NEAR(motion.getPhasePixels(), expected, 1e-6);
    EXPECT_GE(motion.getPhasePixels(), 0.0);
    EXPECT_LT(motion.getPhasePixels(), kPeriodPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Deviations, StrobeMotionSpeed,
    ::testing::Values(MotionCase{0.0f, 0.0}, MotionCase{0.1f, 0.6}, MotionCase{-1.0f, -6.0},
                      MotionCase{15.0f, 90.0}, MotionCase{40.0f, 90.0}, MotionCase{-70.0f, -90.0},
                      MotionCase{std::numeric_limits<float>::quiet_NaN(), 0.0}));

TEST(StrobeMotion, TakesOnlyTheTimeAtFirstAndAfterARestartAndNeverGoesBack)
{
    StrobeMotion motion(kPeriodPixels);
    const StrobeMotion::TimePoint start{std::chrono::hours(1)};
    motion.follow(2.0f);  // 12 pixels a second
    motion.advance(start);
    EXPECT_EQ(motion.getPhasePixels(), 0.0) << "the first call takes the time only";
    motion.advance(start + milliseconds(500));
    EXPECT_DOUBLE_EQ(motion.getPhasePixels(), 6.0);
    motion.advance(start + milliseconds(400));  // a clock that went back
    EXPECT_DOUBLE_EQ(motion.getPhasePixels(), 6.0);
    // From 500 ms this adds 0.1 s at 12 pixels a second, 1.2 pixels; counted from 400 ms it would
    // add 2.4 and end at 8.4.
    motion.advance(start + milliseconds(600));
    EXPECT_DOUBLE_EQ(motion.getPhasePixels(), 7.2) << "on from the latest time it had";

    motion.restart();
    // Without the restart 99.4 s would count, 1192.8 pixels, and the phase would wrap to 0.
    motion.advance(start + std::chrono::seconds(100));
    EXPECT_DOUBLE_EQ(motion.getPhasePixels(), 7.2) << "the closed time is not counted";
    motion.stand();
    motion.advance(start + std::chrono::seconds(110));
    EXPECT_DOUBLE_EQ(motion.getPhasePixels(), 7.2);
}

}  // namespace
