// The precise analysis's numerical parts against their definitions: the
// FFT autocorrelation against the sum itself, the normalised square
// difference function's peaks, the partials' phase-advance measurement and
// the stiff-string fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/HarmonicFit.hpp"
#include "tuner/analysis/KeyMaxima.hpp"
#include "tuner/analysis/NormalizedSquareDifference.hpp"
#include "tuner/analysis/PeriodChoice.hpp"
#include "tuner/analysis/RealAutocorrelation.hpp"
#include "tuner/analysis/SampleRing.hpp"

namespace tuner {
namespace {

// Each sample's value is its own index in the stream, so a copied value tells which sample it is.
// The capacity is rounded up from 100 to 128, and a copy may take at most half of that, 64
// samples, and no more than have been written.
TEST(SampleRing, HandsOutTheLatestSamplesAcrossTheWrapAndRefusesWhatItCannotHold)
{
    SampleRing ring;
    ASSERT_TRUE(ring.allocate(100));
    EXPECT_EQ(ring.getCapacity(), 128);
    std::vector<float> out(64, -1.0f);
    uint64_t end = 0;
    EXPECT_FALSE(ring.copyLatest(out.data(), 10, end)) << "nothing written yet";
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<float>(i);
    }
    ring.write(ramp.data(), 10);
    EXPECT_FALSE(ring.copyLatest(out.data(), 11, end));
    // 990 samples pass through 128 places, so only the tail of the block can remain. The end
    // position counts everything written, 10 + 990 = 1000, and the latest 64 samples therefore
    // start at 1000 - 64 = 936.
    ring.write(ramp.data() + 10, 990);  // one block of many times the ring
    ASSERT_TRUE(ring.copyLatest(out.data(), 64, end));
    EXPECT_EQ(end, 1000u);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(936 + i));
    }
    EXPECT_FALSE(ring.copyLatest(out.data(), 65, end)) << "more than half the ring";
    ring.release();
    // Writing after release() must do no harm, and must not make samples available again.
    ring.write(ramp.data(), 10);
    EXPECT_FALSE(ring.copyLatest(out.data(), 1, end));
}

// Compares the transform's result with the directly computed sum, for windows that are odd, a
// power of two and neither. The noise is seeded with the window length, so every run sees the same
// blocks.
TEST(RealAutocorrelation, EqualsTheLinearSumAtEveryLagAndSize)
{
    for (int32_t window : {7, 64, 1000, 3210}) {
        const int32_t lags = window / 2;
        testing::NoiseSource noise(static_cast<uint64_t>(window));
        std::vector<float> block(static_cast<size_t>(window));
        for (float& x : block) {
            x = static_cast<float>(noise.next());
        }
        RealAutocorrelation correlation;
        ASSERT_TRUE(correlation.configure(window, lags));
        // A transform correlates circularly: products that run off the end come back at the start.
        // Zero padding of at least the lag count keeps them out of the lags read here, so a window
        // of 1000 with 500 lags needs a size of 1500 or more.
        EXPECT_GE(correlation.getTransformSize(), window + lags);
        std::vector<double> output(static_cast<size_t>(lags));
        correlation.compute(block.data(), output.data());
        for (int32_t t = 0; t < lags; ++t) {
            double sum = 0.0;
            // The sum is not normalised and shrinks with the lag: window - t products at lag t.
            for (int32_t j = 0; j + t < window; ++j) {
                sum += static_cast<double>(block[j]) * block[j + t];
            }
            // Float transforms: errors of a few roundings of the energy.
            ASSERT_NEAR(output[t], sum, 2e-6 * window) << "window " << window << " lag " << t;
        }
    }
    RealAutocorrelation refused;
    // A single-sample window and more lags than samples are both refused.
    EXPECT_FALSE(refused.configure(1, 1));
    EXPECT_FALSE(refused.configure(100, 101));
}

TEST(NormalizedSquareDifference, PeaksAtTheFractionalPeriodOfAHarmonicTone)
{
    // 44100 / 123.4 = 357.374... lags.
    const std::vector<float> tone =
        testing::signal(testing::SignalKind::Sawtooth, 123.4, 44100.0, 3200, 0.4, 1);
    NormalizedSquareDifference difference;
    ASSERT_TRUE(difference.configure(3200, 1600));
    ASSERT_TRUE(difference.compute(tone.data()));
    KeyMaxima maxima;
    ASSERT_TRUE(maxima.allocate(1600));
    // Multiples of the period fall at about 357, 715, 1072 and 1429 lags, so four peaks fit below
    // 1600.
    ASSERT_GE(maxima.find(difference.values(), 1600, 20), 4);
    const PeriodEstimate estimate = choosePeriod(maxima, 0.9);
    ASSERT_TRUE(estimate.found);
    EXPECT_NEAR(estimate.clarity, 1.0, 0.01);
    EXPECT_NEAR(estimate.period, 44100.0 / 123.4, 0.05);
    // Refining must bring the error from 0.05 down to 0.01 lags, about 0.05 cents at this period.
    EXPECT_NEAR(refinePeriod(maxima, estimate.period, 0.5), 44100.0 / 123.4, 0.01);

    const std::vector<float> constant(3200, 0.25f);
    EXPECT_FALSE(difference.compute(constant.data())) << "no energy around the mean";
}

TEST(PartialFrequencies, MeasuresEachPartialOfAStiffStringAndTheFitFindsTheFirst)
{
    const double rate = 48000.0, f0 = 55.0, b = 4e-4;
    // 9000 is the sum of the 6000 and 3000 given to prepare() below; change them together.
    const int32_t count = 9000;
    std::vector<float> signal(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        for (int n = 1; n <= 8; ++n) {
            // The fundamental 26 dB under the rest.
            const double amplitude = n == 1 ? 0.005 : 0.1 / n;
            // Partial n lies at n * f0 * sqrt(1 + b * n * n): the eighth at about 445.6 Hz instead
            // of 440. Each partial also starts at its own phase of n radians.
            x += amplitude * std::sin(testing::kTwoPi * partialFrequency(f0, 0.0, n) *
                                          std::sqrt(1 + b * n * n) * i / rate +
                                      n);
        }
        signal[static_cast<size_t>(i)] = static_cast<float>(x);
    }
    PartialFrequencies partials;
    ASSERT_TRUE(partials.allocate(6000));
    partials.prepare(signal.data(), 6000, 3000);
    std::vector<Partial> measured;
    // The passes must cover partials 1 to 8 exactly, since the signal holds no others and the fit
    // below reads eight entries.
    for (int32_t base = 1; base <= 8; base += kPartialsPerPass) {
        int32_t numbers[kPartialsPerPass];
        double predicted[kPartialsPerPass];
        for (int k = 0; k < kPartialsPerPass; ++k) {
            numbers[k] = base + k;
            // The prediction is 0.2 % too high, about 3.5 cents, so a measurement that merely
            // returned it would fail the tolerances below. The first argument is the first
            // partial's frequency, f0 * sqrt(1 + b), not f0.
            predicted[k] = partialFrequency(f0 * std::sqrt(1 + b), b, numbers[k]) * 1.002;
        }
        Partial pass[kPartialsPerPass];
        partials.measure(numbers, predicted, rate, pass);
        measured.insert(measured.end(), pass, pass + kPartialsPerPass);
    }
    for (const Partial& p : measured) {
        const double truth = p.number * f0 * std::sqrt(1 + b * p.number * p.number);
        // The first partial is the weakest in the signal and gets ten times the tolerance of the
        // others.
        EXPECT_NEAR(testing::centsBetween(p.frequency, truth), 0.0, p.number == 1 ? 0.2 : 0.02)
            << "partial " << p.number;
    }
    const double fittedB = fitInharmonicity(measured.data(), 8);
    EXPECT_NEAR(fittedB, b, 2e-5);
    // The expected value is 55 * sqrt(1.0004), about 55.011 Hz. That is 0.35 cents above f0, so
    // returning f0 instead would fail the 0.02 cent tolerance.
    EXPECT_NEAR(
        testing::centsBetween(firstPartialOf(measured.data(), 8, fittedB), f0 * std::sqrt(1 + b)),
        0.0, 0.02);
    // With no partials to go by, the answer is 0 rather than a frequency.
    EXPECT_EQ(firstPartialOf(measured.data(), 0, 0.0), 0.0);
    EXPECT_EQ(fitInharmonicity(measured.data(), 1), 0.0) << "one partial shows no B";
}

}  // namespace
}  // namespace tuner
