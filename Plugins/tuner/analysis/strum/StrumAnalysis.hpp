// Reads every string of a strummed chord at once, in a known tuning.
//
// The audio thread only appends the input to a ring (SampleRing), its rate
// halved on the way (HalfbandDecimator) down to 11 to 22 kHz: the
// partials that tell the strings apart lie below 0.3 of that. Each readout
// analyses the latest stretch of the input: since the latest strum
// (NoteOnset) less its glide, from 0.2 s up to 0.45 s of it.
//  1. Which strings sound, and roughly where: the stretch's magnitude
//     spectrum (MagnitudeSpectrum) searched by iterative estimation and
//     cancellation, each string only within roughly 60 cents of its target
//     or halfway to its neighbours (StringSearch).
//  2. Each sounding string's pitch: its first eight partials measured from
//     their phase advance between two overlapping stretches, the phase
//     vocoder's estimate (PartialFrequencies), and a stiff string's line
//     through them (HarmonicFit), as the precise analysis does for one
//     string. A joint model of the chord decides which partials count: a
//     partial that lies within the window's main lobe of a partial of
//     another sounding string (E2's third and B3's first, E2's fourth, A2's
//     third and E4's first in standard tuning) measures the two together,
//     and is left out while the string has partials of its own (and B is
//     fitted on its own partials only), unless the lower strings'
//     partials there, known from those strings' own partials, and this
//     one fitted side by side in the stretch's complex spectrum lie a bin
//     or more apart (an octave string some tens of cents off the lower
//     string's partial);
//     a string with none but high ones
//     (B3 and E4 over E2) is taken at its lowest shared partial, each
//     shared partial counting by the share of it the string was found to
//     own.
// Nothing locks on the targets: a string re-tuned while it rings, or
// between strums, is followed anywhere in its search range. Once the
// latest 50 ms hold less than a thirtieth of the stretch's mean power (the
// strings let go or damped), no string reads, rather than read the chord
// that the stretch still holds. The strings are read 0.2 s after the
// strum at the earliest, within 5 cents some 0.3 s after it.
//
// Sample rates from 8000 to 384000 Hz; at any other rate, unconfigured or
// stopped, readouts are inactive. Up to kMostStrumStrings strings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "tuner/analysis/display/StrumAnalyzer.hpp"
#include "tuner/analysis/precise/HalfbandDecimator.hpp"
#include "tuner/analysis/precise/PartialFrequencies.hpp"
#include "tuner/analysis/precise/SampleRing.hpp"
#include "tuner/analysis/strum/MagnitudeSpectrum.hpp"
#include "tuner/analysis/strum/StringSearch.hpp"

namespace tuner {

class StrumAnalysis final : public StrumAnalyzer {
public:
    static constexpr float kLowestRateHz = 8000.0f;
    static constexpr float kHighestRateHz = 384000.0f;

    // levelThreshold as for the other analyses (kTunerLevelThreshold): while
    // the latest input stays below it, no string reads.
    explicit StrumAnalysis(float levelThreshold);

    void setSampleRate(float sampleRateHz) override;
    void start() override;
    void stop() override;
    bool configure(const TuningTargets& targets) override;

    void feedBlock(const float* block, int32_t frames) override;
    void runReadout(StrumReading& reading) override;

    // The rate the readouts analyse (the input's, halved as often as it
    // takes); 0 while inactive.
    float getAnalysedRate() const { return active ? sampleRate : 0.0f; }

private:
    static constexpr int32_t kMostHalvings = 6;
    static constexpr int32_t kMostPartials = 8;

    bool allocateForRate();
    void analyse(int32_t available);
    int32_t spanSinceStrum(int32_t available) const;
    bool hasFaded(const float* segment, int32_t span) const;
    bool measureString(int32_t index, const FoundString* found, const double* measuredHz,
                       int32_t stretch, double& firstHz);
    // How many other sounding strings have a partial within lobeHz of
    // frequencyHz.
    int32_t stringsSharing(int32_t index, const FoundString* found, double frequencyHz,
                           double lobeHz) const;
    bool fitBesideMeasured(int32_t index, const double* measuredHz, int32_t number,
                           double predictedHz, double lobeHz, int32_t stretch, int32_t sharing,
                           Partial& partial) const;
    void clearStrings();

    const float levelThreshold;
    float inputRate = 0.0f;
    float sampleRate = 0.0f;  // the ring's
    bool active = false;
    int32_t halvings = 0;
    std::array<HalfbandDecimator, kMostHalvings> decimators;  // audio thread
    SampleRing ring;
    std::unique_ptr<float[]> history;
    int32_t historyLength = 0;
    int32_t longestSpan = 0;
    int32_t shortestSpan = 0;
    int32_t glide = 0;
    int32_t onsetFrame = 0;
    int32_t levelSpan = 0;
    int32_t newSamplesNeeded = 0;
    double highestPartialHz = 0.0;
    MagnitudeSpectrum spectrum;
    StringSearch search;
    PartialFrequencies partials;

    int32_t stringCount = 0;
    std::array<StringRange, kMostStrumStrings> ranges{};
    std::array<double, kMostStrumStrings> inharmonicity{};  // readout thread: each string's B
    std::array<StringReading, kMostStrumStrings> latest{};  // readout thread: the last readout's
    uint64_t analysedUpTo = 0;                              // readout thread
};

}  // namespace tuner
