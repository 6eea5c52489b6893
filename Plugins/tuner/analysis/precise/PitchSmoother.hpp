// A note's pitch followed over readouts by a Kalman filter (Kalman, "A new
// approach to linear filtering and prediction problems", 1960), in cents.
//
// The pitch is taken as a random walk: between two readings it moves by
// an amount of variance processCents2PerSecond times the time between
// them, which lets the filter follow a string's drift. Each reading comes
// with its own variance (from the partials' measurement in noise), so a
// clean reading is shown nearly as measured while a noisy one moves the
// shown pitch only by its share. A reading further from the prediction than
// kJumpSigmas of their combined spread starts again from that reading, as
// does the first reading after forget().
#pragma once

namespace tuner {

class PitchSmoother {
public:
    explicit PitchSmoother(double processCents2PerSecond) : processVariance(processCents2PerSecond)
    {}

    // Readout thread: a new note, or one whose readings are not smoothed.
    void forget() { following = false; }

    // Readout thread: the smoothed pitch after a reading of cents (above
    // any fixed reference) of variance varianceCents2, elapsedSeconds of
    // input after the reading before.
    double update(double cents, double varianceCents2, double elapsedSeconds);

private:
    const double processVariance;  // cents^2 per second
    bool following = false;
    double estimateCents = 0.0;
    double estimateVariance = 0.0;  // cents^2
};

}  // namespace tuner
