// How far a strobe's pattern has moved: its phase, integrated over time
// from the readings, at a speed proportional to the deviation in cents
// (the same for every note, since it is cents and not hertz that move it),
// to the right when sharp.
//
// A reading sets the speed from then on; between readings the pattern
// keeps the speed of the last one; without a reading it stands. Beyond
// kTopSpeedCents the speed stays at that deviation's, so that a pattern
// shown ten times a second never steps half its period or more between two
// pictures (which would make it seem to run backwards).
//
// User-interface thread; the time comes from the caller's clock.
#pragma once

#include <chrono>
#include <optional>

namespace tuner {

class StrobeMotion {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Pixels per second for each cent of deviation: 1 cent moves the
    // pattern 6 pixels a second, a tenth of a cent 6 pixels in ten seconds.
    static constexpr double kPixelsPerSecondPerCent = 6.0;
    static constexpr double kTopSpeedCents = 15.0;

    // periodPixels: the pattern's period, the phase is kept within 0 ..
    // periodPixels; taken as at least 1.
    explicit StrobeMotion(double periodPixels);

    // Moves the phase on by the time since the previous call at the speed
    // held since then. The first call after construction or restart only
    // takes the time. A clock that goes back moves nothing.
    void advance(TimePoint now);
    // The speed from now on: deviationCents of a reading (negative is flat);
    // NaN or no reading stands the pattern still.
    void follow(float deviationCents);
    void stand() { speedPixelsPerSecond = 0.0; }
    // Forgets the time base (a window that was closed): the next advance
    // only takes the time. The phase stays.
    void restart() { lastTime.reset(); }

    double getPhasePixels() const { return phasePixels; }
    double getSpeedPixelsPerSecond() const { return speedPixelsPerSecond; }
    double getPeriodPixels() const { return periodPixels; }

private:
    const double periodPixels;
    double phasePixels = 0.0;
    double speedPixelsPerSecond = 0.0;
    std::optional<TimePoint> lastTime;
};

}  // namespace tuner
