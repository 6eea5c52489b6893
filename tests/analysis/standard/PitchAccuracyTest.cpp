// Accuracy over the guitar's open strings, four kinds of signal and the
// three working sample rates, judged in cents against the true frequency.
//
// Tolerance, per row, from the method's own limits:
//  - Quantisation: the period comes from the integer lag e of the highest
//    value near g periods, and the walk stops only once e exceeds (n - 10) / 2,
//    n the lag count. Half a lag off is at most 0.5 / ((n - 10) / 2), about
//    1 cent at 44100 Hz.
//  - Block edge: over a block of only about two 25 Hz periods, the Direct
//    function of a sine of w radians per sample is (n / 2) A^2 cos(w i) plus
//    an edge term whose slope is at most A^2 / 2; that moves a peak by up to
//    1 / (n w^2) lags: about 4 lags (8 cents) at E2, 0.7 lags (1.4 cents) at
//    G3, whatever the sample rate.
//  - Noise at -20 dB moves the peak further; noisy rows get 2 cents more.
// An octave or semitone error is 100 cents or more and fails at once.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "support/TestSignals.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/display/NoteNaming.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"

namespace tuner {
namespace {

struct AccuracyCase {
    testing::SignalKind kind;
    double frequencyHz;
    double sampleRate;
};

double toleranceCents(const AccuracyCase& c)
{
    const double lagCount = std::floor(c.sampleRate / 25.0);
    const double shortestFinalLag = (lagCount - 10.0) / 2.0;
    const double radiansPerSample = testing::kTwoPi * c.frequencyHz / c.sampleRate;
    const double edgeShiftLags = 1.0 / (lagCount * radiansPerSample * radiansPerSample);
    const double noiseCents = c.kind == testing::SignalKind::NoisySine ? 2.0 : 0.0;
    return 1200.0 * std::log2(1.0 + (0.5 + edgeShiftLags) / shortestFinalLag) + noiseCents;
}

std::ostream& operator<<(std::ostream& out, const AccuracyCase& c)
{
    return out << testing::signalKindName(c.kind) << " " << c.frequencyHz << " Hz at "
               << c.sampleRate << " Hz";
}

class PitchAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(PitchAccuracy, ReadsTheTrueFrequencyWithinTheMethodsResolution)
{
    const AccuracyCase& c = GetParam();
    PitchAnalyzer analyzer(kTunerLevelThreshold);
    analyzer.setSampleRate(static_cast<float>(c.sampleRate));
    const int32_t blockSamples = analyzer.getSamplesNeeded();

    NoteReading truth{};
    float ignoredNeedle = 0.0f;
    ASSERT_TRUE(nameNote(static_cast<float>(c.frequencyHz), truth, ignoredNeedle));

    // Three blocks that start at different phases of the wave.
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> samples = testing::signal(
            c.kind, c.frequencyHz, c.sampleRate, blockSamples, 0.37 + 2.1 * block, 17 + block);
        for (float sample : samples) {
            analyzer.pushSample(sample);
        }
        float shownFrequency = 0.0f;  // judge each block unsmoothed
        const ReadoutResult result = runPitchReadout(analyzer, 0.0f, shownFrequency);
        ASSERT_EQ(result.kind, ReadoutKind::Reading)
            << c << ", block " << block << ": " << result.firstLine << " " << result.secondLine;
        const double errorCents = testing::centsBetween(result.note.frequencyHz, c.frequencyHz);
        EXPECT_LE(std::fabs(errorCents), toleranceCents(c))
            << c << ", block " << block << ": read " << result.note.frequencyHz << " Hz ("
            << errorCents << " cents, tolerance " << toleranceCents(c) << "), lines '"
            << result.firstLine << "' '" << result.secondLine << "'";
        EXPECT_EQ(result.note.noteIndex, truth.noteIndex) << c << ", block " << block;
        EXPECT_EQ(result.note.octave, truth.octave) << c << ", block " << block;
    }
}

std::vector<AccuracyCase> accuracyCases()
{
    std::vector<AccuracyCase> cases;
    for (testing::SignalKind kind :
         {testing::SignalKind::Sine, testing::SignalKind::Harmonics, testing::SignalKind::Sawtooth,
          testing::SignalKind::NoisySine}) {
        // E2 A2 D3 G3 B3 E4: the open strings of a guitar.
        for (double frequency : {82.41, 110.0, 146.83, 196.0, 246.94, 329.63}) {
            for (double rate : {44100.0, 48000.0, 96000.0}) {
                cases.push_back({kind, frequency, rate});
            }
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<AccuracyCase>& info)
{
    std::ostringstream name;
    name << testing::signalKindName(info.param.kind) << "_"
         << static_cast<int>(std::lround(info.param.frequencyHz * 100)) << "cHz_"
         << static_cast<int>(info.param.sampleRate);
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(OpenStrings, PitchAccuracy, ::testing::ValuesIn(accuracyCases()),
                         caseName);

}  // namespace
}  // namespace tuner
