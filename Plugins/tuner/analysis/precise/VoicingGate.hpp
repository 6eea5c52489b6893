// Whether a block is periodic enough to be read, with hysteresis.
//
// The clarity of a block is the height of its chosen maximum in the
// normalised square difference function: near 1 for a clean note, about
// SNR / (1 + SNR) for a note in white noise (0.9 at 10 dB), and below 0.2
// for noise alone over the lags the analysis searches. A reading begins
// only at a high clarity; once the display follows a note, a lower one
// keeps it as long as the pitch stays within a semitone of the shown one,
// so a decaying or noisy note does not flicker on and off.
#pragma once

namespace tuner {

inline constexpr double kOnsetClarity = 0.8;
inline constexpr double kHoldClarity = 0.55;

// frequencyHz: the block's pitch; shownFrequencyHz: the pitch on display,
// 0 for none.
bool isVoiced(double clarity, double frequencyHz, double shownFrequencyHz);

}  // namespace tuner
