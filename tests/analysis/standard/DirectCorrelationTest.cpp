#include "tuner/analysis/standard/internal/DirectCorrelation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/NaiveCorrelation.hpp"
#include "support/TestSignals.hpp"
#include "tuner/analysis/standard/AutocorrelationEngine.hpp"

namespace tuner {
namespace {

// Lag counts of the three working sample rates and awkward ones that leave
// partial lag groups and partial groups of four terms.
const int32_t kLagCounts[] = {1764, 1920, 3840, 1, 2, 3, 5, 37, 63, 129};

std::vector<float> randomBlock(int32_t lagCount, uint64_t seed)
{
    testing::NoiseSource noise(seed);
    std::vector<float> block(2 * static_cast<size_t>(lagCount));
    for (float& sample : block) {
        sample = static_cast<float>(noise.next());
    }
    return block;
}

std::vector<float> runEngine(const std::vector<float>& block, int32_t lagCount)
{
    AutocorrelationEngine engine(false);
    int32_t samplesNeeded = 0;
    int32_t lags = 0;
    engine.configure(CorrelationMethod::Direct, 25.0f * static_cast<float>(lagCount), 25.0f,
                     samplesNeeded, lags);
    EXPECT_EQ(lags, lagCount);
    engine.process(block.data(), samplesNeeded);
    float maxAbs = 0.0f;
    const float* r = engine.getResult(maxAbs);
    return std::vector<float>(r, r + lagCount);
}

// The engine reorders the additions of each lag. Both orders are exact
// products summed in double, so each differs from the true sum by at most
// about n x 2^-53 x sum |products| (the standard bound for recursive
// summation); the two results then differ by twice that, plus one rounding
// to float (half an ulp each).
TEST(DirectCorrelation, EqualsTheLagByLagReferenceWithinRounding)
{
    for (int32_t lagCount : kLagCounts) {
        const std::vector<float> block = randomBlock(lagCount, 1000 + lagCount);
        const std::vector<float> r = runEngine(block, lagCount);
        std::vector<float> reference(static_cast<size_t>(lagCount));
        testing::naiveDirectCorrelation(block.data(), lagCount, reference.data());
        for (int32_t lag = 0; lag < lagCount; ++lag) {
            const double doubleBound = 2.0 * lagCount * std::ldexp(1.0, -53) *
                                       testing::absoluteProductSum(block.data(), lagCount, lag);
            const double floatUlp =
                std::nextafter(std::fabs(reference[lag]), std::numeric_limits<float>::infinity()) -
                std::fabs(reference[lag]);
            ASSERT_LE(std::fabs(static_cast<double>(r[lag]) - reference[lag]),
                      doubleBound + floatUlp)
                << "lags " << lagCount << ", lag " << lag << ": " << r[lag] << " vs "
                << reference[lag];
        }
    }
}

// A sine sums many terms of both signs, where reordering matters most; the
// function must still agree to the last bit or one ulp almost everywhere.
TEST(DirectCorrelation, AgreesWithTheReferenceToOneUlpOnASine)
{
    const std::vector<float> block = testing::sine(440.0, 44100.0, 3528);
    const std::vector<float> r = runEngine(block, 1764);
    std::vector<float> reference(1764);
    testing::naiveDirectCorrelation(block.data(), 1764, reference.data());
    int32_t beyondOneUlp = 0;
    for (int32_t lag = 0; lag < 1764; ++lag) {
        const float up = std::nextafter(reference[lag], std::numeric_limits<float>::infinity());
        const float down = std::nextafter(reference[lag], -std::numeric_limits<float>::infinity());
        if (r[lag] != reference[lag] && r[lag] != up && r[lag] != down) {
            ++beyondOneUlp;
        }
    }
    EXPECT_EQ(beyondOneUlp, 0);
}

// Every variant sums in the same order, so a processor's choice of variant
// never changes a reading.
TEST(DirectCorrelation, EveryKernelVariantGivesBitIdenticalResults)
{
    std::vector<detail::DirectCorrelationKernel> variants = {detail::directCorrelationPortable};
#ifdef TUNER_HAVE_X86_KERNELS
    if (detail::processorHasAvx2()) {
        variants.push_back(detail::directCorrelationAvx2);
    }
    if (detail::processorHasAvx512()) {
        variants.push_back(detail::directCorrelationAvx512);
    }
#endif
    if (variants.size() < 2) {
        GTEST_SKIP() << "This processor runs only the portable kernel";
    }
    for (int32_t lagCount : kLagCounts) {
        const std::vector<float> block = randomBlock(lagCount, 77 + lagCount);
        std::vector<double> widened(block.begin(), block.end());
        widened.resize(widened.size() + detail::kDirectLagPadding, 0.0);
        std::vector<float> expected(static_cast<size_t>(lagCount));
        variants[0](widened.data(), lagCount, expected.data());
        for (size_t v = 1; v < variants.size(); ++v) {
            std::vector<float> r(static_cast<size_t>(lagCount), -1.0f);
            variants[v](widened.data(), lagCount, r.data());
            EXPECT_EQ(r, expected) << "variant " << v << ", lags " << lagCount;
        }
    }
}

}  // namespace
}  // namespace tuner
