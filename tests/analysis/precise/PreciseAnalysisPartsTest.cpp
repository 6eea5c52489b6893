// The precise analysis's parts against their definitions: the sample
// ring's hand-over, the halfband decimator's response, the FFT
// autocorrelation against the sum itself, the normalised square
// difference function's peaks, the partials' phase-advance measurement,
// the stiff-string fit and its guard against stray partials, the octave
// below a period when its even multiples are clearly more periodic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestSignals.hpp"
#include "tuner/analysis/precise/HalfbandDecimator.hpp"
#include "tuner/analysis/precise/HarmonicFit.hpp"
#include "tuner/analysis/precise/KeyMaxima.hpp"
#include "tuner/analysis/precise/NormalizedSquareDifference.hpp"
#include "tuner/analysis/precise/NoteOnset.hpp"
#include "tuner/analysis/precise/PeriodChoice.hpp"
#include "tuner/analysis/precise/PitchSmoother.hpp"
#include "tuner/analysis/precise/RealAutocorrelation.hpp"
#include "tuner/analysis/precise/SampleRing.hpp"
#include "tuner/analysis/precise/internal/FftButterflies.hpp"
#include "tuner/analysis/precise/internal/Goertzel.hpp"

namespace tuner {
namespace {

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
    ring.write(ramp.data() + 10, 990);  // one block of many times the ring
    ASSERT_TRUE(ring.copyLatest(out.data(), 64, end));
    EXPECT_EQ(end, 1000u);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(936 + i));
    }
    EXPECT_FALSE(ring.copyLatest(out.data(), 65, end)) << "more than half the ring";
    ring.release();
    ring.write(ramp.data(), 10);
    EXPECT_FALSE(ring.copyLatest(out.data(), 1, end));
}

TEST(SampleRing, RefusesACapacityItsWriterCannotUseAndWorksAtTheSmallest)
{
    SampleRing ring;
    for (int32_t tooSmall : {-1, 0, 1, 2, 3}) {
        EXPECT_FALSE(ring.allocate(tooSmall)) << tooSmall;
        EXPECT_EQ(ring.getCapacity(), 0) << tooSmall;
    }
    ASSERT_TRUE(ring.allocate(SampleRing::kSmallestCapacity));
    ASSERT_EQ(ring.getCapacity(), 4);
    std::vector<float> ramp(11);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<float>(i);
    }
    ring.write(ramp.data(), 10);  // two and a half rings in one call
    float out[2] = {-1.0f, -1.0f};
    uint64_t end = 0;
    ASSERT_TRUE(ring.copyLatest(out, 2, end));
    EXPECT_EQ(end, 10u);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[1], 9.0f);
    ring.write(ramp.data() + 10, 1);
    ASSERT_TRUE(ring.copyLatest(out, 2, end));
    EXPECT_EQ(end, 11u);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[1], 10.0f);
    EXPECT_FALSE(ring.copyLatest(out, 3, end)) << "more than half the ring";
}

// The writer comes in halfway through a copy of the latest 32 samples of a
// 64-sample ring and writes some more: up to the copy's oldest sample the
// copy stands; once it claims that sample's slot, even one already copied,
// or overwrites slots still to be copied, the copy is refused.
TEST(SampleRing, RefusesACopyTheWriterOverwroteWhileItWasCopying)
{
    struct Case {
        int32_t writtenDuringCopy;
        bool accepted;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{32, true}, Case{33, false},
                          Case{48, false}, Case{64, false}, Case{200, false}}) {
        SCOPED_TRACE(c.writtenDuringCopy);
        SampleRing ring;
        ASSERT_TRUE(ring.allocate(64));
        std::vector<float> ramp(100);
        for (size_t i = 0; i < ramp.size(); ++i) {
            ramp[i] = static_cast<float>(i);
        }
        ring.write(ramp.data(), 100);
        struct Writer {
            SampleRing* ring;
            std::vector<float> samples;
        } writer{&ring, std::vector<float>(static_cast<size_t>(c.writtenDuringCopy), 1000.0f)};
        std::vector<float> out(32, -1.0f);
        uint64_t end = 0;
        const bool copied = ring.copyLatestInterrupted(
            out.data(), 32, end,
            [](void* context) {
                auto* w = static_cast<Writer*>(context);
                w->ring->write(w->samples.data(), static_cast<int32_t>(w->samples.size()));
            },
            &writer);
        EXPECT_EQ(copied, c.accepted);
        EXPECT_EQ(end, 100u);
        if (c.accepted) {
            for (int32_t i = 0; i < 32; ++i) {
                EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(68 + i)) << i;
            }
        }
        if (c.writtenDuringCopy >= 64) {
            EXPECT_EQ(out[31], 1000.0f) << "the copy's later half was overwritten";
        }
        EXPECT_EQ(ring.getWrittenCount(), 100u + static_cast<uint64_t>(c.writtenDuringCopy));
    }
}

// The response at a frequency, as a fraction of the input's amplitude: a
// sine at inputRate through the decimator, past the filter's start, fitted
// (least squares) with a sine of the same frequency at the halved rate,
// where a frequency above its Nyquist frequency shows folded.
double halfbandGain(double frequencyHz, double inputRate)
{
    const int32_t count = 1 << 15;
    const std::vector<float> input = testing::sine(frequencyHz, inputRate, count, 0.5);
    HalfbandDecimator decimator;
    std::vector<float> output(count / 2);
    EXPECT_EQ(decimator.process(input.data(), count, output.data()), count / 2);
    double cc = 0.0, ss = 0.0, cs = 0.0, cx = 0.0, sx = 0.0;
    for (int32_t i = HalfbandDecimator::kTaps; i < count / 2; ++i) {
        const double angle = testing::kTwoPi * frequencyHz * i / (inputRate / 2.0);
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double x = output[static_cast<size_t>(i)];
        cc += c * c;
        ss += s * s;
        cs += c * s;
        cx += c * x;
        sx += s * x;
    }
    const double det = cc * ss - cs * cs;
    const double a = (cx * ss - sx * cs) / det;
    const double b = (sx * cc - cx * cs) / det;
    return std::hypot(a, b) / 0.5;
}

TEST(HalfbandDecimator, PassesTheLowBandAndRejectsWhatWouldFoldIntoIt)
{
    const double rate = 384000.0;
    struct Case {
        double frequencyHz;
        double lowestDb;
        double highestDb;
    };
    for (const Case& c : {
             Case{27.5, -0.002, 0.002},
             Case{6000.0, -0.002, 0.002},
             Case{0.15 * rate, -0.002, 0.002},
             Case{0.34 * rate, -200.0, -73.9},
             Case{0.40 * rate, -200.0, -73.9},
             Case{0.49 * rate, -200.0, -73.9},
         }) {
        SCOPED_TRACE(c.frequencyHz);
        const double gainDb = 20.0 * std::log10(halfbandGain(c.frequencyHz, rate) + 1e-12);
        EXPECT_GE(gainDb, c.lowestDb);
        EXPECT_LE(gainDb, c.highestDb);
    }
}

TEST(HalfbandDecimator, GivesTheSameOutputHoweverTheInputIsCutAndStartsAfreshOnReset)
{
    const std::vector<float> input =
        testing::signal(testing::SignalKind::NoisySine, 1000.0, 384000.0, 9001, 0.3, 5);
    HalfbandDecimator decimator;
    std::vector<float> whole(input.size() / 2 + 1);
    const int32_t wholeCount =
        decimator.process(input.data(), static_cast<int32_t>(input.size()), whole.data());
    ASSERT_EQ(wholeCount, 4501);
    for (int32_t block : {1, 3, 64, 4096}) {
        SCOPED_TRACE(block);
        decimator.reset();
        std::vector<float> cut(whole.size());
        int32_t count = 0;
        for (size_t at = 0; at < input.size(); at += static_cast<size_t>(block)) {
            const auto frames = static_cast<int32_t>(
                std::min<size_t>(static_cast<size_t>(block), input.size() - at));
            count += decimator.process(input.data() + at, frames, cut.data() + count);
        }
        ASSERT_EQ(count, wholeCount);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(cut[static_cast<size_t>(i)], whole[static_cast<size_t>(i)]) << i;
        }
    }
}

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
        EXPECT_GE(correlation.getTransformSize(), window + lags);
        std::vector<double> output(static_cast<size_t>(lags));
        correlation.compute(block.data(), output.data());
        for (int32_t t = 0; t < lags; ++t) {
            double sum = 0.0;
            for (int32_t j = 0; j + t < window; ++j) {
                sum += static_cast<double>(block[j]) * block[j + t];
            }
            // Float transforms: errors of a few roundings of the energy.
            ASSERT_NEAR(output[t], sum, 2e-6 * window) << "window " << window << " lag " << t;
        }
    }
    RealAutocorrelation refused;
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
    ASSERT_GE(maxima.find(difference.values(), 1600, 20), 4);
    const PeriodEstimate estimate = choosePeriod(maxima, 0.9);
    ASSERT_TRUE(estimate.found);
    EXPECT_NEAR(estimate.clarity, 1.0, 0.01);
    EXPECT_NEAR(estimate.period, 44100.0 / 123.4, 0.05);
    EXPECT_NEAR(refinePeriod(maxima, estimate.period, 0.5), 44100.0 / 123.4, 0.01);

    const std::vector<float> constant(3200, 0.25f);
    EXPECT_FALSE(difference.compute(constant.data())) << "no energy around the mean";
}

// A tone of f0 with partials 1/n strong, the odd ones oddPartialsDb weaker.
std::vector<float> toneWithOddPartials(double f0, double oddPartialsDb, int32_t count)
{
    std::vector<float> tone(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        for (int k = 1; k * f0 < 20000.0; ++k) {
            const double weak = k % 2 == 1 ? std::pow(10.0, -oddPartialsDb / 20.0) : 1.0;
            x += weak / k * std::sin(6.283185307179586 * k * f0 * i / 44100.0 + 0.7 * k);
        }
        tone[static_cast<size_t>(i)] = static_cast<float>(0.2 * x);
    }
    return tone;
}

TEST(PeriodChoice, GoesAnOctaveDownOnlyWhenTheEvenMultiplesAreClearlyMorePeriodic)
{
    // E2, 535.2 lags at 44100 Hz.
    constexpr double kE2Hz = 82.407;
    constexpr double kPeriod = 44100.0 / kE2Hz;
    struct Case {
        const char* what;
        double oddPartialsDb;
        bool fromMcLeod;  // start from McLeod's choice, else from the period
        double start;     // where the search starts, in periods
        double expected;
        int32_t octaves;
    };
    for (const Case& c : {
             Case{"odd partials 20 dB weak: McLeod's choice is half the period", 20.0, true, 0.5,
                  1.0, 1},
             Case{"odd partials 20 dB weak, from the period", 20.0, false, 1.0, 1.0, 0},
             Case{"odd partials 35 dB weak: too little to tell", 35.0, true, 0.5, 0.5, 0},
             Case{"all partials alike", 0.0, true, 1.0, 1.0, 0},
         }) {
        SCOPED_TRACE(c.what);
        const std::vector<float> tone = toneWithOddPartials(kE2Hz, c.oddPartialsDb, 3200);
        NormalizedSquareDifference difference;
        ASSERT_TRUE(difference.configure(3200, 1600));
        ASSERT_TRUE(difference.compute(tone.data()));
        KeyMaxima maxima;
        ASSERT_TRUE(maxima.allocate(1600));
        maxima.find(difference.values(), 1600, 20);
        const PeriodEstimate start =
            c.fromMcLeod ? choosePeriod(maxima, 0.9) : maximumNearPeriod(maxima, kPeriod, 1.0);
        ASSERT_TRUE(start.found);
        ASSERT_NEAR(start.period, c.start * kPeriod, 2.0);
        int32_t octaves = -1;
        const PeriodEstimate lowered = lowerOctaveWhileClearer(maxima, start, 0.03, octaves);
        ASSERT_TRUE(lowered.found);
        EXPECT_NEAR(lowered.period, c.expected * kPeriod, 2.0);
        EXPECT_EQ(octaves, c.octaves);
        EXPECT_GE(lowered.clarity, start.clarity);
    }
}

TEST(PartialFrequencies, MeasuresEachPartialOfAStiffStringAndTheFitFindsTheFirst)
{
    const double rate = 48000.0, f0 = 55.0, b = 4e-4;
    const int32_t count = 9000;
    std::vector<float> signal(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        for (int n = 1; n <= 8; ++n) {
            // The fundamental 26 dB under the rest.
            const double amplitude = n == 1 ? 0.005 : 0.1 / n;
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
    for (int32_t base = 1; base <= 8; base += kPartialsPerPass) {
        int32_t numbers[kPartialsPerPass];
        double predicted[kPartialsPerPass];
        for (int k = 0; k < kPartialsPerPass; ++k) {
            numbers[k] = base + k;
            predicted[k] = partialFrequency(f0 * std::sqrt(1 + b), b, numbers[k]) * 1.002;
        }
        Partial pass[kPartialsPerPass];
        partials.measure(numbers, predicted, rate, pass);
        measured.insert(measured.end(), pass, pass + kPartialsPerPass);
    }
    for (const Partial& p : measured) {
        const double truth = p.number * f0 * std::sqrt(1 + b * p.number * p.number);
        EXPECT_NEAR(testing::centsBetween(p.frequency, truth), 0.0, p.number == 1 ? 0.2 : 0.02)
            << "partial " << p.number;
    }
    const double fittedB = fitInharmonicity(measured.data(), 8);
    EXPECT_NEAR(fittedB, b, 2e-5);
    EXPECT_NEAR(
        testing::centsBetween(firstPartialOf(measured.data(), 8, fittedB), f0 * std::sqrt(1 + b)),
        0.0, 0.02);
    EXPECT_EQ(firstPartialOf(measured.data(), 0, 0.0), 0.0);
    EXPECT_EQ(fitInharmonicity(measured.data(), 1), 0.0) << "one partial shows no B";
}

std::vector<float> noise(size_t count, uint64_t seed)
{
    testing::NoiseSource source(seed);
    std::vector<float> samples(count);
    for (float& x : samples) {
        x = static_cast<float>(source.next());
    }
    return samples;
}

// Every vector width this processor runs gives the same bits as the
// portable kernel: readings must not depend on the machine.
TEST(VectorKernels, AgreeBitForBitWithThePortableOnes)
{
    const std::vector<float> a = noise(4099, 11);
    const std::vector<float> b = noise(4099, 12);
    const double coefficients[detail::kGoertzelFrequencies] = {1.99, 1.5, 0.3, -1.2};
    detail::GoertzelState expected;
    detail::goertzelPortable(a.data(), b.data(), 4099, coefficients, expected);
    detail::GoertzelState chosen;
    detail::selectGoertzelKernel()(a.data(), b.data(), 4099, coefficients, chosen);
    for (int k = 0; k < detail::kGoertzelFrequencies; ++k) {
        EXPECT_EQ(chosen.a1[k], expected.a1[k]);
        EXPECT_EQ(chosen.a2[k], expected.a2[k]);
        EXPECT_EQ(chosen.b1[k], expected.b1[k]);
        EXPECT_EQ(chosen.b2[k], expected.b2[k]);
    }
    for (int32_t h : {4, 8, 16, 512}) {
        SCOPED_TRACE(h);
        std::vector<float> re = a, im = b, reExpected = a, imExpected = b;
        const std::vector<float> wRe = noise(static_cast<size_t>(h), 13);
        const std::vector<float> wIm = noise(static_cast<size_t>(h), 14);
        detail::butterfliesPortable(reExpected.data(), imExpected.data(), wRe.data(), wIm.data(),
                                    4096, h);
        detail::selectButterflyKernel()(re.data(), im.data(), wRe.data(), wIm.data(), 4096, h);
        EXPECT_EQ(re, reExpected);
        EXPECT_EQ(im, imExpected);
    }
}

TEST(NoteOnset, FindsThePluckWithinAFewMillisecondsEvenWithLongFrames)
{
    // A B0 after silence and after the quiet tail of another note, looked
    // for in frames of a period and a half (48 ms): the pluck lies anywhere
    // in the first loud frame, and the onset must be where it is.
    const double rate = 44100.0, f0 = 30.868;
    const auto frame = static_cast<int32_t>(std::ceil(1.5 * rate / f0));
    for (double before : {0.0, 0.02}) {
        for (int32_t pluck : {5000, 5300, 5700, 6100}) {
            SCOPED_TRACE(std::to_string(before) + " before, pluck at " + std::to_string(pluck));
            std::vector<float> samples(11025);
            for (size_t i = 0; i < samples.size(); ++i) {
                const double t = static_cast<double>(i) / rate;
                double x = before * std::sin(testing::kTwoPi * 41.2 * t);
                if (static_cast<int32_t>(i) >= pluck) {
                    const double since =
                        static_cast<double>(static_cast<int32_t>(i) - pluck) / rate;
                    x += 0.5 * std::exp(-since) * std::sin(testing::kTwoPi * f0 * since);
                }
                samples[i] = static_cast<float>(x);
            }
            const int32_t onset =
                findNoteOnset(samples.data(), static_cast<int32_t>(samples.size()), frame);
            EXPECT_GE(onset, pluck - frame / 16);
            EXPECT_LE(onset, pluck + frame / 8);
        }
    }
    std::vector<float> steady(11025, 0.25f);
    EXPECT_EQ(findNoteOnset(steady.data(), 11025, frame), -1) << "no drop, no onset";
}

// The partials of a stiff string (f0 110 Hz, B 1e-4, amplitudes 1/n), each
// put off by the given cents.
std::vector<Partial> stringPartials(const std::vector<double>& offCents)
{
    std::vector<Partial> partials;
    for (size_t i = 0; i < offCents.size(); ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        const double hz = partialFrequency(110.0, 1e-4, n) * std::exp2(offCents[i] / 1200.0);
        partials.push_back(Partial{n, hz, 1.0 / n, 0.0});
    }
    return partials;
}

TEST(HarmonicFit, LeavesOutOnlyThePartialsThatStrayFromTheOthers)
{
    struct Case {
        const char* what;
        std::vector<double> offCents;
        std::vector<int32_t> kept;  // partial numbers
    };
    for (const Case& c : {
             Case{"all agree within a few cents", {1, -2, 3, -1, 2, 0}, {1, 2, 3, 4, 5, 6}},
             Case{"a loud fundamental 30 cents flat", {-30, 0, 1, -1, 0, 1}, {2, 3, 4, 5, 6}},
             Case{"two upper partials far sharp", {0, 1, 0, 45, -1, 60}, {1, 2, 3, 5}},
             Case{"two partials: none judged", {-30, 0}, {1, 2}},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<Partial> partials = stringPartials(c.offCents);
        const auto count = static_cast<int32_t>(partials.size());
        const int32_t kept = dropStrayPartials(partials.data(), count, 1e-4, 20.0);
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < kept; ++i) {
            numbers.push_back(partials[static_cast<size_t>(i)].number);
        }
        EXPECT_EQ(numbers, c.kept);
    }
    // What is left gives the first partial as if the stray one had never
    // been measured.
    std::vector<Partial> partials = stringPartials({-30, 0, 0, 0, 0, 0});
    const int32_t kept = dropStrayPartials(partials.data(), 6, 1e-4, 20.0);
    EXPECT_NEAR(testing::centsBetween(firstPartialOf(partials.data(), kept, 1e-4), 110.0), 0.0,
                1e-9);
}

// The variance the fit's readings are given follows what a partial's
// frequency does in white noise: the measured spread lies above the bound
// the partial's power and the noise set, and within a small factor of it,
// whatever the noise and the length.
TEST(HarmonicFit, GivesTheFirstPartialTheVarianceItShowsInWhiteNoise)
{
    struct Case {
        const char* what;
        double noiseAmplitude;  // uniform noise in [-a, a): variance a^2 / 3
        int32_t stretch;
    };
    const double rate = 48000.0, hz = 220.0, amplitude = 0.1;
    constexpr int kTrials = 300;
    for (const Case& c : {
             Case{"10 dB SNR, long stretches", 0.1 * std::sqrt(3.0 / 20.0), 8000},
             Case{"0 dB SNR, long stretches", 0.1 * std::sqrt(3.0 / 2.0), 8000},
             Case{"10 dB SNR, short stretches", 0.1 * std::sqrt(3.0 / 20.0), 2000},
         }) {
        SCOPED_TRACE(c.what);
        const int32_t hop = c.stretch / 2;
        const int32_t count = c.stretch + hop;
        PartialFrequencies partials;
        ASSERT_TRUE(partials.allocate(c.stretch));
        std::vector<float> signal(static_cast<size_t>(count));
        double sum = 0.0, squares = 0.0, bound = 0.0;
        for (int trial = 0; trial < kTrials; ++trial) {
            testing::NoiseSource noise(static_cast<uint64_t>(trial) + 7);
            for (int32_t i = 0; i < count; ++i) {
                signal[static_cast<size_t>(i)] = static_cast<float>(
                    amplitude * std::sin(testing::kTwoPi * hz * i / rate + trial) +
                    c.noiseAmplitude * noise.next());
            }
            partials.prepare(signal.data(), c.stretch, hop);
            const int32_t numbers[kPartialsPerPass] = {1, 2, 3, 4};
            const double predicted[kPartialsPerPass] = {hz * 1.001, 2 * hz, 3 * hz, 4 * hz};
            Partial pass[kPartialsPerPass];
            partials.measure(numbers, predicted, rate, pass);
            const double cents = testing::centsBetween(firstPartialOf(pass, 1, 0.0), hz);
            sum += cents;
            squares += cents * cents;
            bound += firstPartialVarianceCents2(pass, 1, c.noiseAmplitude * c.noiseAmplitude / 3.0,
                                                count, rate);
        }
        const double mean = sum / kTrials;
        const double variance = squares / kTrials - mean * mean;
        bound /= kTrials;
        // The phase advance between two Blackman-windowed stretches comes
        // within about four times the bound.
        EXPECT_GT(variance, bound);
        EXPECT_LT(variance, 6.0 * bound);
    }
    Partial none[1] = {{1, 220.0, 0.0, 0.0}};
    EXPECT_EQ(firstPartialVarianceCents2(none, 1, 1e-3, 4000, rate), 0.0) << "no usable partial";
}

// The smoother steadies readings in proportion to their variance, follows a
// drifting pitch, and starts again on a jump or after forget().
TEST(PitchSmoother, SteadiesNoisyReadingsFollowsADriftAndStartsAgainOnAJump)
{
    constexpr double kSecondsApart = 0.1;
    testing::NoiseSource noise(3);
    // Readings 1 cent (sd) about a steady pitch.
    PitchSmoother steady(1.0);
    double rawSquares = 0.0, smoothedSquares = 0.0;
    constexpr int kSettled = 10, kReadings = 400;
    for (int i = 0; i < kReadings; ++i) {
        const double error = std::sqrt(3.0) * noise.next();
        const double shown = steady.update(500.0 + error, 1.0, kSecondsApart);
        if (i >= kSettled) {
            rawSquares += error * error;
            smoothedSquares += (shown - 500.0) * (shown - 500.0);
        }
    }
    EXPECT_LT(smoothedSquares, 0.5 * 0.5 * rawSquares) << "at most half the sd";
    // Exact readings of a pitch drifting 2 cents a second are shown as read.
    PitchSmoother drifting(1.0);
    double worst = 0.0;
    for (int i = 0; i < 50; ++i) {
        const double truth = 500.0 + 2.0 * kSecondsApart * i;
        worst = std::fmax(worst, std::fabs(drifting.update(truth, 0.0, kSecondsApart) - truth));
    }
    EXPECT_LT(worst, 1e-9);
    // Noisy readings of that drift lag it by little once settled.
    PitchSmoother lagging(1.0);
    double lag = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double truth = 500.0 + 2.0 * kSecondsApart * i;
        lag = lagging.update(truth + 0.1 * noise.next(), 0.01, kSecondsApart) - truth;
    }
    EXPECT_NEAR(lag, 0.0, 0.15);
    // A reading far beyond the spread, and one after forget(), are shown as read.
    EXPECT_EQ(steady.update(520.0, 1.0, kSecondsApart), 520.0);
    EXPECT_NE(steady.update(520.5, 1.0, kSecondsApart), 520.5);
    steady.forget();
    EXPECT_EQ(steady.update(520.5, 1.0, kSecondsApart), 520.5);
}

}  // namespace
}  // namespace tuner
