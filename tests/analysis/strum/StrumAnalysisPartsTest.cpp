// The strum analysis's spectrum: a sine peaks at its frequency with about
// its amplitude, whatever the stretch's length and the sine's place between
// bins, and a sine 50 dB weaker stands clear of a loud one a few lobes
// away (the Blackman window's side lobes lie below -58 dB); two sines
// within one main lobe, one of them known, are told apart by a fit of both
// once they lie a bin apart, and not closer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/strum/MagnitudeSpectrum.hpp"

namespace tuner {
namespace {

struct SineCase {
    double frequencyHz;
    double amplitude;
    int32_t length;
};

constexpr double kRate = 11025.0;

std::vector<float> sines(const std::vector<std::pair<double, double>>& parts, int32_t length)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        double value = 0.0;
        for (const auto& [hz, amplitude] : parts) {
            value += amplitude * std::sin(testing::kTwoPi * hz * i / kRate + 0.3);
        }
        samples[static_cast<size_t>(i)] = static_cast<float>(value);
    }
    return samples;
}

int32_t peakBin(const MagnitudeSpectrum& spectrum, int32_t from, int32_t to)
{
    int32_t top = from;
    for (int32_t k = from; k <= to; ++k) {
        top = spectrum.magnitudes()[k] > spectrum.magnitudes()[top] ? k : top;
    }
    return top;
}

class SpectrumOfASine : public ::testing::TestWithParam<SineCase> {};

TEST_P(SpectrumOfASine, PeaksAtItsFrequencyWithItsAmplitude)
{
    const SineCase& sine = GetParam();
    MagnitudeSpectrum spectrum;
    ASSERT_TRUE(spectrum.configure(6000));
    spectrum.compute(sines({{sine.frequencyHz, sine.amplitude}}, sine.length).data(), sine.length);
    const double binHz = kRate / spectrum.getTransformSize();
    const int32_t top = peakBin(spectrum, 1, spectrum.getBinCount() - 1);
    EXPECT_NEAR(top * binHz, sine.frequencyHz, binHz);
    // The bins lie at most a third of the stretch's bin from the sine, where
    // the Blackman window's lobe is down by less than 0.5 dB.
    EXPECT_NEAR(spectrum.magnitudes()[top], sine.amplitude, 0.06 * sine.amplitude);
}

INSTANTIATE_TEST_SUITE_P(Sines, SpectrumOfASine,
                         ::testing::Values(SineCase{82.41, 0.5, 4961}, SineCase{329.63, 0.1, 4961},
                                           SineCase{246.94, 0.3, 2205},
                                           SineCase{1000.3, 0.01, 3000},
                                           SineCase{110.0, 0.2, 6000}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.frequencyHz)) +
                                    "Hz_" + std::to_string(info.param.length);
                         });

TEST(MagnitudeSpectrum, AWeakSineStandsClearOfALoudOneFourLobesAway)
{
    const int32_t length = 4961;  // 0.45 s: a lobe is 2.2 Hz wide either side of its centre x 3
    MagnitudeSpectrum spectrum;
    ASSERT_TRUE(spectrum.configure(length));
    const double loudHz = 329.63;
    const double weakHz = loudHz + 4 * 3 * kRate / length;
    spectrum.compute(
        sines({{loudHz, 0.5}, {weakHz, 0.5 * std::pow(10.0, -50.0 / 20.0)}}, length).data(),
        length);
    const double binHz = kRate / spectrum.getTransformSize();
    const auto weakBin = static_cast<int32_t>(std::lround(weakHz / binHz));
    const double weak = spectrum.magnitudes()[peakBin(spectrum, weakBin - 1, weakBin + 1)];
    const double between =
        spectrum.magnitudes()[static_cast<int32_t>(std::lround((loudHz + weakHz) / 2.0 / binHz))];
    EXPECT_GT(weak, 10.0 * between) << "the weak sine must stand over the loud one's side lobes";
    EXPECT_NEAR(weak, 0.5 * std::pow(10.0, -50.0 / 20.0), 0.2 * 0.5 * std::pow(10.0, -2.5));
}

struct PairCase {
    const char* name;
    double apartBins;  // the other sine from the known one, in the stretch's bins
    double otherAmplitude;
    bool resolved;
};

class TwoSinesInOneLobe : public ::testing::TestWithParam<PairCase> {};

// A known sine of amplitude 0.3 at an E2's third partial, and another
// beside it, both in one stretch of 0.45 s.
TEST_P(TwoSinesInOneLobe, FitBesideTheKnownOneFindsTheOther)
{
    const PairCase& pair = GetParam();
    const int32_t length = 4961;
    const double stretchBinHz = kRate / length;
    const double knownHz = 247.22;
    const double otherHz = knownHz + pair.apartBins * stretchBinHz;
    MagnitudeSpectrum spectrum;
    ASSERT_TRUE(spectrum.configure(length));
    spectrum.compute(sines({{knownHz, 0.3}, {otherHz, pair.otherAmplitude}}, length).data(),
                     length);
    MagnitudeSpectrum::BesideFit fit;
    const bool fitted = spectrum.fitBeside(&knownHz, 1, knownHz - 4.0 * stretchBinHz,
                                           knownHz + 4.0 * stretchBinHz, kRate, 1.0, fit);
    ASSERT_EQ(fitted, pair.resolved) << "at " << fit.frequencyHz << " Hz";
    if (!pair.resolved) {
        return;
    }
    // A twentieth of a cent at 250 Hz.
    EXPECT_NEAR(fit.frequencyHz, otherHz, 0.007);
    EXPECT_NEAR(fit.amplitude, pair.otherAmplitude, 0.02 * pair.otherAmplitude);
    EXPECT_NEAR(fit.largestKnownAmplitude, 0.3, 0.02 * 0.3);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoSinesInOneLobe,
                         ::testing::Values(PairCase{"OneBinAbove", 1.2, 0.2, true},
                                           PairCase{"TwoBinsBelow", -2.0, 0.3, true},
                                           PairCase{"WeakThreeBinsAbove", 3.0, 0.03, true},
                                           PairCase{"HalfABin", 0.5, 0.3, false},
                                           PairCase{"OnTheKnownOne", 0.0, 0.3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two known sines (E2's fourth partial and, two bins over, a sharp A2's
// third) and a third one between or beside them.
TEST(ThreeSinesInOneLobe, FitBesideTwoKnownOnesFindsTheThird)
{
    const int32_t length = 4961;
    const double stretchBinHz = kRate / length;
    const double knownHz[] = {329.63, 329.63 + 2.0 * stretchBinHz};
    struct Third {
        double apartBins;  // from the first known sine
        bool resolved;
    };
    for (const Third third : {Third{-1.3, true}, Third{3.2, true}, Third{1.9, false}}) {
        const double otherHz = knownHz[0] + third.apartBins * stretchBinHz;
        MagnitudeSpectrum spectrum;
        ASSERT_TRUE(spectrum.configure(length));
        spectrum.compute(
            sines({{knownHz[0], 0.3}, {knownHz[1], 0.2}, {otherHz, 0.15}}, length).data(), length);
        MagnitudeSpectrum::BesideFit fit;
        const bool fitted = spectrum.fitBeside(knownHz, 2, knownHz[0] - 4.0 * stretchBinHz,
                                               knownHz[1] + 4.0 * stretchBinHz, kRate, 1.0, fit);
        ASSERT_EQ(fitted, third.resolved) << third.apartBins << " bins: " << fit.frequencyHz;
        if (third.resolved) {
            EXPECT_NEAR(fit.frequencyHz, otherHz, 0.01) << third.apartBins << " bins";
            EXPECT_NEAR(fit.amplitude, 0.15, 0.03 * 0.15) << third.apartBins << " bins";
            EXPECT_NEAR(fit.largestKnownAmplitude, 0.3, 0.03 * 0.3) << third.apartBins << " bins";
        }
    }
}

}  // namespace
}  // namespace tuner
