// The frequencies of a note's partials, each measured on its own from the
// advance of its phase between two overlapping stretches of the input (the
// phase vocoder's estimate: Flanagan and Golden 1966; Puckette and Brown,
// "Accuracy of frequency estimates using the phase vocoder", 1998).
//
// Both stretches are shaped by a Blackman window, whose main lobe is three
// bins wide on either side and whose side lobes stay below -58 dB: with
// stretches of at least four periods the partials' lobes do not overlap,
// so a weak fundamental is measured apart from a strong second partial.
// A partial near the predicted frequency g has, in both stretches, a
// spectrum value at g whose phase differs by 2 pi f hop / rate; the
// difference from 2 pi g hop / rate gives f - g exactly, whatever the
// window, for as long as |f - g| stays below rate / (2 hop).
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/analysis/precise/internal/Goertzel.hpp"

namespace tuner {

// Partials measured in one pass over the stretches.
inline constexpr int kPartialsPerPass = detail::kGoertzelFrequencies;

struct Partial {
    int32_t number;    // 1 for the fundamental
    double frequency;  // Hz
    double amplitude;  // the window's spectrum magnitude, both stretches together
    double power;      // the partial's mean power in the later stretch
};

class PartialFrequencies {
public:
    // Control thread: for stretches of up to maxStretch samples.
    bool allocate(int32_t maxStretch);
    void release();

    // Readout thread: prepares the two windowed stretches of length
    // stretch, the first starting at segment[0] and the second at
    // segment[hop] (stretch + hop samples of segment are read).
    void prepare(const float* segment, int32_t stretch, int32_t hop);

    // The mean power of the later stretch (under its window, as the
    // partials' powers are measured), for comparing the partials with all
    // of the input.
    double getLaterStretchPower() const { return laterPower; }

    // Measures kPartialsPerPass partials (numbers[k], near predictedHz[k],
    // in Hz at sampleRate) in one pass over the stretches.
    void measure(const int32_t (&numbers)[kPartialsPerPass],
                 const double (&predictedHz)[kPartialsPerPass], double sampleRate,
                 Partial (&partials)[kPartialsPerPass]) const;

private:
    void shapeWindow(int32_t windowLength);

    std::unique_ptr<float[]> first;
    std::unique_ptr<float[]> second;
    // The Blackman window of the latest length, kept while the stretches
    // keep that length (as they do once a note is older than the longest
    // window), with its sum and its sum of squares.
    std::unique_ptr<double[]> window;
    int32_t windowLength = 0;
    double windowSum = 0.0;
    double windowSquares = 0.0;
    detail::GoertzelKernel runGoertzel = nullptr;  // the widest this processor runs
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t hopLength = 0;
    double laterPower = 0.0;
};

}  // namespace tuner
