/*
 * Checks the in-place complex transform of FftPlan on interleaved floats, the real part of point k
 * at 2k and its imaginary part at 2k + 1. A plan of s stages works on 2^s points, and the flag
 * given to transform selects the inverse. Inputs with results worked out by hand come first, then
 * random data against a directly summed transform and a round trip, and last the stage counts that
 * give an empty plan.
 */
#include "tuner/analysis/standard/FftPlan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/TestSignals.hpp"

namespace tuner {
namespace {

std::vector<float> randomComplex(int32_t points, uint64_t seed)
{
    testing::NoiseSource noise(seed);
    std::vector<float> data(2 * static_cast<size_t>(points));
    for (float& value : data) {
        value = static_cast<float>(noise.next());
    }
    return data;
}

TEST(FftPlan, OneStagePlanMakesASingleButterfly)
{
    FftPlan plan(1);
    ASSERT_EQ(plan.getSize(), 2);
    std::vector<float> data = {3.0f, 1.0f, 5.0f, -2.0f};  // (3 + i), (5 - 2i)
    ASSERT_TRUE(plan.transform(data.data(), false));
    // Sum and difference of the two points: (3 + i) + (5 - 2i) = 8 - i, and (3 + i) - (5 - 2i) =
    // -2 + 3i.
    EXPECT_EQ(data, (std::vector<float>{8.0f, -1.0f, -2.0f, 3.0f}));
}

TEST(FftPlan, TransformsAUnitImpulseIntoOnesEverywhere)
{
    FftPlan plan(6);
    std::vector<float> data(2 * 64, 0.0f);
    // Point 0 enters every output with the factor 1, so a lone 1 there must give 1 + 0i at all 64
    // points.
    data[0] = 1.0f;
    ASSERT_TRUE(plan.transform(data.data(), false));
    for (int32_t k = 0; k < 64; ++k) {
        EXPECT_FLOAT_EQ(data[2 * k], 1.0f) << "point " << k;
        EXPECT_FLOAT_EQ(data[2 * k + 1], 0.0f) << "point " << k;
    }
}

// Against a DFT evaluated in double: catches wrong signs, twiddles and
// permutations, which all give errors of the order of the data itself.
TEST(FftPlan, ForwardAndInverseMatchTheDiscreteFourierTransform)
{
    constexpr int32_t stages = 7;
    constexpr int32_t points = 1 << stages;
    FftPlan plan(stages);
    for (bool inverse : {false, true}) {
        const std::vector<float> input = randomComplex(points, inverse ? 7 : 3);
        std::vector<float> data = input;
        ASSERT_TRUE(plan.transform(data.data(), inverse));
        // Forward turns by -2 pi j k / points and inverse by the opposite angle. Neither sum is
        // divided by the size, so the inverse is expected unscaled.
        const double sign = inverse ? 1.0 : -1.0;
        for (int32_t k = 0; k < points; ++k) {
            double re = 0.0, im = 0.0;
            for (int32_t j = 0; j < points; ++j) {
                const double angle = sign * testing::kTwoPi * j * k / points;
                re += input[2 * j] * std::cos(angle) - input[2 * j + 1] * std::sin(angle);
                im += input[2 * j] * std::sin(angle) + input[2 * j + 1] * std::cos(angle);
            }
            // Float rounding over 7 stages of a sum of 128 unit-size terms.
            EXPECT_NEAR(data[2 * k], re, 1e-3) << "inverse " << inverse << " point " << k;
            EXPECT_NEAR(data[2 * k + 1], im, 1e-3) << "inverse " << inverse << " point " << k;
        }
    }
}

TEST(FftPlan, ForwardThenInverseMultipliesTheDataBySize)
{
    constexpr int32_t stages = 12;
    FftPlan plan(stages);
    const std::vector<float> input = randomComplex(plan.getSize(), 11);
    std::vector<float> data = input;
    ASSERT_TRUE(plan.transform(data.data(), false));
    // The inverse does not scale, so the pair returns the input times 2^12 = 4096, which the
    // comparison divides out.
    ASSERT_TRUE(plan.transform(data.data(), true));
    for (size_t i = 0; i < data.size(); ++i) {
        // 24 float stages on unit-size data: errors around 1e-5.
        ASSERT_NEAR(data[i] / 4096.0f, input[i], 1e-4f) << "float " << i;
    }
}

TEST(FftPlan, EmptyPlanRefusesAndLeavesTheDataAlone)
{
    // Zero, a negative count and one stage too many must all give size 0, and transform must then
    // return false before writing anything.
    for (int32_t stages : {0, -3, FftPlan::kMaxStages + 1}) {
        FftPlan plan(stages);
        EXPECT_EQ(plan.getSize(), 0) << "stages " << stages;
        std::vector<float> data = {1.0f, 2.0f, 3.0f, 4.0f};
        EXPECT_FALSE(plan.transform(data.data(), false)) << "stages " << stages;
        EXPECT_EQ(data, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    }
}

}  // namespace
}  // namespace tuner
