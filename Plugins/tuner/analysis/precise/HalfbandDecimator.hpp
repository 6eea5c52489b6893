// Halves the sample rate of the input for an analysis that needs no more
// than half of it: a linear-phase halfband low-pass followed by keeping
// every second sample (the polyphase form, so only the kept samples are
// computed).
//
// The filter is the windowed ideal halfband (sinc(n / 2) / 2 under a
// Blackman window, 31 taps; Oppenheim and Schafer, "Discrete-Time Signal
// Processing", ch. 7): every second tap but the centre is zero, so a kept
// sample costs 8 multiplications of symmetric pairs and one of the centre.
// It passes up to 0.15 of the input rate within 0.002 dB and rejects
// from 0.34 of it by at least 73.9 dB, so what would fold below 0.16 of
// the input rate (below 61 kHz at 384 kHz) lies that far down. Its delay
// is 15 input samples (7.5 output samples), the same at every frequency,
// so it moves no frequency.
#pragma once

#include <cstdint>

namespace tuner {

class HalfbandDecimator {
public:
    static constexpr int32_t kTaps = 31;

    HalfbandDecimator();

    // Control thread: forgets the input so far (as if it had been silence);
    // the next sample's output is the first kept.
    void reset();

    // Audio thread: filters count input samples and writes every second
    // one to output (room for (count + 1) / 2 samples); answers how many it
    // wrote. The same input gives the same output however it is cut into
    // calls. No allocation, no lock; constant work per sample.
    int32_t process(const float* input, int32_t count, float* output);

private:
    static constexpr int32_t kPairs = (kTaps + 1) / 4;  // non-zero symmetric pairs

    double pairTaps[kPairs];  // the taps at +-(2k + 1) from the centre
    // The latest kTaps samples twice over, so that they always lie
    // contiguous, newest first, from history[newest] to
    // history[newest + kTaps - 1].
    float history[2 * kTaps];
    int32_t newest = 0;
    bool keepNext = false;  // whether the next sample's output is kept
};

}  // namespace tuner
