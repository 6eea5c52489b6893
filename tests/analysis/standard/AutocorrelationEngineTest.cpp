/*
 * Drives the engine through configure, process and getResult, and pins the block size, the lag
 * count, the scale of the function and the largest magnitude it reports. A table of configurations
 * covers sizing; the other tests feed blocks whose correlation is known by hand or from a plain
 * loop. configure has to come before process, because it writes the sample and lag counts that the
 * tests then use to size their blocks and bound their loops. getResult hands back a pointer to the
 * function, or null when the engine holds no lags, and writes the largest magnitude through its
 * argument.
 */
#include "tuner/analysis/standard/AutocorrelationEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "support/NaiveCorrelation.hpp"
#include "support/TestSignals.hpp"

namespace tuner {
namespace {

// One row of the sizing table: the first fields are what configure is given, and the last three
// are what it must answer. methodAfter differs from method where the rate yields no lags and the
// engine ends up Disabled.
struct SizingCase {
    const char* name;
    CorrelationMethod method;
    bool roundToPowerOfTwo;
    float sampleRate;
    int32_t samplesNeeded;
    int32_t lagCount;
    CorrelationMethod methodAfter;
};

// GoogleTest prints a parameter through this operator; without it a failing row would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const SizingCase& c)
{
    return out << c.name;
}

class EngineSizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(EngineSizing, SizesTheBlockAndTheFunctionFromTheSampleRate)
{
    const SizingCase& c = GetParam();
    AutocorrelationEngine engine(c.roundToPowerOfTwo);
    // No row expects -7, so an output that configure leaves unwritten fails even where the answer
    // should be 0.
    int32_t samplesNeeded = -7;
    int32_t lagCount = -7;
    engine.configure(c.method, c.sampleRate, 25.0f, samplesNeeded, lagCount);
    EXPECT_EQ(samplesNeeded, c.samplesNeeded);
    EXPECT_EQ(lagCount, c.lagCount);
    EXPECT_EQ(engine.getMethod(), c.methodAfter);
    // Nothing has been processed yet, so the magnitude must be written as 0, also when the pointer
    // is null.
    float maxAbs = -1.0f;
    const float* result = engine.getResult(maxAbs);
    EXPECT_EQ(maxAbs, 0.0f);
    EXPECT_EQ(result != nullptr, c.lagCount > 0);
}

constexpr auto Direct = CorrelationMethod::Direct;
constexpr auto Fft = CorrelationMethod::Fft;
constexpr auto Disabled = CorrelationMethod::Disabled;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// One period of 25 Hz gives the lag count: 44100 / 25 = 1764, and Direct needs twice that, 3528
// samples. With rounding, 1764 goes up to 2048 lags and 4096 samples. Fft rounds up even without
// the flag and collects as many samples as it has lags, so 44100 and 48000 (1920 lags) both give
// 2048. A rate of zero rounds up to one lag, which is why that row alone keeps Direct.
INSTANTIATE_TEST_SUITE_P(
    Configurations, EngineSizing,
    ::testing::Values(
        SizingCase{"Direct44100", Direct, false, 44100.0f, 3528, 1764, Direct},
        SizingCase{"Direct48000", Direct, false, 48000.0f, 3840, 1920, Direct},
        SizingCase{"Direct96000", Direct, false, 96000.0f, 7680, 3840, Direct},
        SizingCase{"DirectRounded44100", Direct, true, 44100.0f, 4096, 2048, Direct},
        SizingCase{"DirectRounded96000", Direct, true, 96000.0f, 8192, 4096, Direct},
        SizingCase{"DirectRateZero", Direct, false, 0.0f, 0, 0, Disabled},
        SizingCase{"DirectRoundedRateZeroKeepsOneLag", Direct, true, 0.0f, 2, 1, Direct},
        SizingCase{"DirectNegativeRate", Direct, false, -44100.0f, 0, 0, Disabled},
        SizingCase{"DirectRateNaN", Direct, false, kNaN, 0, 0, Disabled},
        SizingCase{"DirectRateInfinite", Direct, false, kInfinity, 0, 0, Disabled},
        SizingCase{"DirectRateBeyondAnyLagCount", Direct, false, 1e30f, 0, 0, Disabled},
        SizingCase{"Fft44100", Fft, false, 44100.0f, 2048, 2048, Fft},
        SizingCase{"Fft48000", Fft, false, 48000.0f, 2048, 2048, Fft},
        SizingCase{"Fft96000", Fft, false, 96000.0f, 4096, 4096, Fft},
        SizingCase{"DisabledReportsOnePeriod", Disabled, false, 44100.0f, 1764, 0, Disabled},
        SizingCase{"UnknownMethodHoldsNothing", static_cast<CorrelationMethod>(1), false, 44100.0f,
                   1764, 0, static_cast<CorrelationMethod>(1)}),
    [](const ::testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

TEST(AutocorrelationEngine, NewEngineIsDisabledAndHoldsNothing)
{
    AutocorrelationEngine engine(false);
    EXPECT_EQ(engine.getMethod(), CorrelationMethod::Disabled);
    float maxAbs = -1.0f;
    EXPECT_EQ(engine.getResult(maxAbs), nullptr);
    EXPECT_EQ(maxAbs, 0.0f);
    const std::vector<float> block(100, 1.0f);
    // Processing without a configure must not bring a result into being either.
    engine.process(block.data(), 100);  // harmless
    EXPECT_EQ(engine.getResult(maxAbs), nullptr);
}

TEST(AutocorrelationEngine, FftPlanHasTwiceTheCollectedSamplesAsPoints)
{
    AutocorrelationEngine engine(false);
    int32_t samplesNeeded = 0;
    int32_t lagCount = 0;
    engine.configure(CorrelationMethod::Fft, 44100.0f, 25.0f, samplesNeeded, lagCount);
    // An impulse reveals the plan size: lag 0 is N (unscaled inverse).
    std::vector<float> block(static_cast<size_t>(samplesNeeded), 0.0f);
    block[0] = 1.0f;
    engine.process(block.data(), samplesNeeded);
    float maxAbs = 0.0f;
    const float* r = engine.getResult(maxAbs);
    ASSERT_NE(r, nullptr);
    // The 2048 samples are padded to 4096 points. An impulse has power 1 in every bin, so the
    // unscaled inverse adds up 4096 ones at lag 0, while at the other lags the terms cancel.
    EXPECT_FLOAT_EQ(r[0], 4096.0f);
    EXPECT_FLOAT_EQ(maxAbs, 4096.0f);
    for (int32_t lag = 1; lag < lagCount; ++lag) {
        ASSERT_NEAR(r[lag], 0.0f, 1e-3f) << "lag " << lag;
    }
}

// Shares one engine and its last answers among the Direct tests. configure must run before run,
// since lagCount decides how many values are copied out of the engine.
class DirectEngine : public ::testing::Test {
protected:
    // 100 Hz over 25 Hz: four lags from a block of eight samples.
    void configure(float sampleRate)
    {
        engine.configure(CorrelationMethod::Direct, sampleRate, 25.0f, samplesNeeded, lagCount);
        ASSERT_EQ(engine.getMethod(), CorrelationMethod::Direct);
    }
    std::vector<float> run(const std::vector<float>& block)
    {
        engine.process(block.data(), static_cast<int32_t>(block.size()));
        const float* r = engine.getResult(maxAbs);
        return std::vector<float>(r, r + lagCount);
    }

    AutocorrelationEngine engine{false};
    int32_t samplesNeeded = 0;
    int32_t lagCount = 0;
    float maxAbs = 0.0f;
};

TEST_F(DirectEngine, ConstantBlockGivesTheSameValueAtEveryLag)
{
    configure(44100.0f);
    const std::vector<float> r = run(std::vector<float>(3528, 0.25f));
    for (int32_t lag = 0; lag < lagCount; ++lag) {
        // Direct sums the same number of products at every lag, here 1764 times 0.25 squared, or
        // 110.25, so a constant block shows no taper towards the longer lags.
        ASSERT_FLOAT_EQ(r[lag], 1764 * 0.0625f) << "lag " << lag;
    }
    EXPECT_FLOAT_EQ(maxAbs, 1764 * 0.0625f);
}

TEST_F(DirectEngine, SilenceGivesZeroEverywhere)
{
    configure(44100.0f);
    const std::vector<float> r = run(std::vector<float>(3528, 0.0f));
    EXPECT_EQ(r, std::vector<float>(1764, 0.0f));
    EXPECT_EQ(maxAbs, 0.0f);
}

TEST_F(DirectEngine, LargestMagnitudeMayComeFromANegativeLag)
{
    configure(100.0f);
    ASSERT_EQ(lagCount, 4);
    // r[0] = x0^2 + ... + x3^2 = 1, r[3] = x4 * x1 = -10.
    const std::vector<float> r = run({0.0f, 1.0f, 0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(r, (std::vector<float>{1.0f, 0.0f, 0.0f, -10.0f}));
    // The magnitude ignores the sign: a plain maximum would answer 1, from lag 0.
    EXPECT_EQ(maxAbs, 10.0f);
}

TEST_F(DirectEngine, ReconfiguringForANewRateResizes)
{
    configure(44100.0f);
    // The second configure follows the first with no block between them, and both counts must be
    // those of the new rate.
    configure(96000.0f);
    EXPECT_EQ(samplesNeeded, 7680);
    EXPECT_EQ(lagCount, 3840);
    const std::vector<float> block = testing::sine(440.0, 96000.0, samplesNeeded);
    const std::vector<float> r = run(block);
    std::vector<float> expected(static_cast<size_t>(lagCount));
    testing::naiveDirectCorrelation(block.data(), lagCount, expected.data());
    // The last lag reaches up to sample 7678 of 7680, so it would go wrong if anything were still
    // sized for the 3528 samples of the first rate.
    EXPECT_NEAR(r[3839], expected[3839], 1e-3f);
}

// The FFT function is the zero-padded linear autocorrelation, scaled by the
// plan size: lag i sums p - i products of the p collected samples.
TEST(AutocorrelationEngine, FftMethodGivesTheTaperedFunctionScaledByThePlanSize)
{
    AutocorrelationEngine engine(false);
    int32_t samplesNeeded = 0;
    int32_t lagCount = 0;
    // 1600 / 25 = 64 is already a power of two and stays as it is, which keeps the double loop
    // below short.
    engine.configure(CorrelationMethod::Fft, 1600.0f, 25.0f, samplesNeeded, lagCount);
    ASSERT_EQ(samplesNeeded, 64);
    ASSERT_EQ(lagCount, 64);
    const std::vector<float> block =
        testing::signal(testing::SignalKind::NoisySine, 100.0, 1600.0, samplesNeeded, 0.3, 5);
    engine.process(block.data(), samplesNeeded);
    float maxAbs = 0.0f;
    const float* r = engine.getResult(maxAbs);
    float largest = 0.0f;
    for (int32_t lag = 0; lag < lagCount; ++lag) {
        double expected = 0.0;
        // Stopping at the block's end has the same effect as the zero padding: lag 0 sums 64
        // products and lag 63 just one.
        for (int32_t j = 0; j + lag < samplesNeeded; ++j) {
            expected += static_cast<double>(block[j]) * block[j + lag];
        }
        // The plan has 2 x 64 = 128 points, and the inverse leaves that factor in.
        expected *= 128.0;
        EXPECT_NEAR(r[lag], expected, 1e-2) << "lag " << lag;
        largest = std::max(largest, std::fabs(r[lag]));
    }
    // Compared exactly, because the reported magnitude must be that of one of the returned values,
    // not a separately rounded one.
    EXPECT_EQ(maxAbs, largest);
}

TEST(AutocorrelationEngine, FftMethodReadsNoMoreThanTheGivenCount)
{
    AutocorrelationEngine engine(false);
    int32_t samplesNeeded = 0;
    int32_t lagCount = 0;
    engine.configure(CorrelationMethod::Fft, 1600.0f, 25.0f, samplesNeeded, lagCount);
    std::vector<float> block(static_cast<size_t>(samplesNeeded), 1.0f);
    engine.process(block.data(), 1);  // only block[0] counts
    float maxAbs = 0.0f;
    const float* r = engine.getResult(maxAbs);
    // One sample of 1 gives 1 x 128. Had all 64 ones been read, lag 0 would be 64 x 128 = 8192 and
    // lag 1 would be 63 x 128 = 8064.
    EXPECT_FLOAT_EQ(r[0], 128.0f);
    EXPECT_NEAR(r[1], 0.0f, 1e-4f);
}

}  // namespace
}  // namespace tuner
