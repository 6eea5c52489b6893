// A second analysis beside the standard one, for low strings, noisy rooms
// and exact tuning.
//
// The audio thread only appends samples to a ring (SampleRing), above
// 192000 Hz at half their rate. Each
// readout copies the latest input out and works in two steps:
//  1. The period. The normalised square difference function of the latest
//     73 ms (two periods of A0) and its key maxima give the period: the
//     McLeod choice, or, while a note is shown, the maximum at that note's
//     period as long as it stays nearly as high (so a fading fundamental
//     does not flip the octave), an octave lower when the function shows
//     that period to be half the note's (so an octave too high does not
//     stay). Its height, the clarity, decides whether the input is a note
//     at all (VoicingGate).
//  2. The pitch. Over the note so far (from its onset, up to 250 ms) the
//     first eight partials are measured one by one from their phase advance
//     between two overlapping stretches (PartialFrequencies), and a stiff
//     string's line through them gives the first partial (HarmonicFit): the
//     pitch to a small fraction of a cent, unbiased by the sharp upper
//     partials of a stiff string and by a weak fundamental. Once the note
//     fills the window, its readings go through a Kalman filter
//     (PitchSmoother) that weighs each by the variance its partials' noise
//     gives it: a clean note's readings pass nearly unchanged, a noisy
//     note's hold steadier.
//
// It reads from A0 (27.5 Hz), below a five-string bass's B0, to 1700 Hz,
// and shows nothing on noise. Sample rates from 8000 to 384000 Hz; at any
// other rate the analysis is inactive ("Not" / "Active"). Its windows are
// sized in time, so at a low rate they hold fewer samples, and only the
// partials below 0.45 of the rate are measured (at 8000 Hz, the first two
// of E6). Above 192000 Hz the audio thread halves the input's rate on its
// way into the ring (HalfbandDecimator), so that a readout costs no more
// than at 192000 Hz; from 44100 Hz up a readout costs less than the
// standard analysis's, at 8000 Hz a little more (some 15 us).
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/analysis/display/TunerAnalysis.hpp"
#include "tuner/analysis/precise/HalfbandDecimator.hpp"
#include "tuner/analysis/precise/KeyMaxima.hpp"
#include "tuner/analysis/precise/NormalizedSquareDifference.hpp"
#include "tuner/analysis/precise/PartialFrequencies.hpp"
#include "tuner/analysis/precise/PeriodChoice.hpp"
#include "tuner/analysis/precise/PitchSmoother.hpp"
#include "tuner/analysis/precise/SampleRing.hpp"

namespace tuner {

class PreciseAnalysis final : public TunerAnalysis {
public:
    static constexpr float kLowestRateHz = 8000.0f;
    static constexpr float kHighestRateHz = 384000.0f;
    static constexpr double kLowestPitchHz = 27.5;
    static constexpr double kHighestPitchHz = 1700.0;

    // levelThreshold as for the standard analysis (kTunerLevelThreshold):
    // a stretch whose peak stays below it reads "No" / "Signal".
    explicit PreciseAnalysis(float levelThreshold);

    const char* name() const override { return kPreciseAnalysisName; }

    void setSampleRate(float sampleRateHz) override;
    void start() override;
    void stop() override;

    float feedBlock(const float* block, int32_t frames, float* passThrough) override;
    ReadoutResult runReadout(float inputLevel, float& shownFrequency) override;

    // The stretch each readout analyses, in samples of the analysed input
    // (the input itself, or above 192000 Hz the input at half its rate);
    // 0 while inactive.
    int32_t getWindowLength() const { return active ? difference.getWindowLength() : 0; }

private:
    // A pitch the window's function supports: where it came from and how
    // periodic the window is there.
    struct Candidate {
        bool found = false;
        bool followsShown = false;  // near the shown pitch, or an octave of it below
        int32_t octavesDown = 0;    // below the period first chosen (lowerOctaveWhileClearer)
        double frequency = 0.0;
        double clarity = 0.0;
    };
    // The partials' fit over the note so far.
    struct NoteFit {
        bool fitted = false;
        double frequency = 0.0;
        double harmonicShare = 0.0;   // the partials' share of the latest input's power
        double varianceCents2 = 0.0;  // the frequency's, from the partials' noise
    };

    bool allocateForRate();
    void analyse(int32_t available, ReadoutResult& result, float& shownFrequency);
    Candidate chooseCandidate(double shownHz) const;
    bool keepsFollowed(const PeriodEstimate& followed, const PeriodEstimate& estimate) const;
    bool markNoteStart(int32_t available, double frequency);
    void forgetInharmonicity();
    NoteFit fitOverTheNote(double coarseHz, double clarity, int32_t available);
    bool chooseStretches(double period, int32_t available, int32_t& stretch, int32_t& hop) const;
    double measureAndFit(double coarseHz, double weight, double& partialPower, int32_t& count);
    bool fillsTheWindow(int32_t available) const;
    double smoothReading(double measuredHz, double varianceCents2);

    const float levelThreshold;
    float inputRate = 0.0f;       // the host's
    float sampleRate = 0.0f;      // the analysed samples' (the ring's): inputRate, or half of it
    bool active = false;          // control thread only; the others see it through the call order
    bool halving = false;         // set with active: the audio thread halves the input's rate
    HalfbandDecimator decimator;  // audio thread, while halving
    SampleRing ring;
    NormalizedSquareDifference difference;
    KeyMaxima maxima;
    std::unique_ptr<float[]> history;  // the latest input, up to longestWindow samples
    int32_t longestWindow = 0;
    PartialFrequencies partials;
    std::unique_ptr<Partial[]> measured;
    uint64_t noteSince = 0;             // readout thread: where the followed note began
    uint64_t noteBeganBy = 0;           // readout thread: the latest it can have begun
    double inharmonicitySum = 0.0;      // readout thread: the followed note's fits of B,
    double inharmonicityWeight = 0.0;   // weighted
    bool inharmonicitySettled = false;  // a fit past the attack has come
    PitchSmoother smoother;             // readout thread: the followed note's fitted readings
    uint64_t smoothedAt = 0;            // readout thread: historyEnd at the latest of them
    int32_t shortestLag = 0;
    int32_t newSamplesNeeded = 0;
    int32_t onsetFrame = 0;
    uint64_t analysedUpTo = 0;  // readout thread
    uint64_t historyEnd = 0;    // readout thread: the running count after history's last sample
};

}  // namespace tuner
