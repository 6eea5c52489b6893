/*
 * Integrates a speed set by readings into a phase wrapped to one period; advance should run before
 * follow, or the new speed also covers the time already elapsed.
 */
#include "tuner/editor/StrobeMotion.hpp"

#include <algorithm>
#include <cmath>

namespace tuner {

StrobeMotion::StrobeMotion(double periodPixels) : periodPixels(std::max(periodPixels, 1.0)) {}

void StrobeMotion::advance(TimePoint now)
{
    if (lastTime.has_value() && now > *lastTime) {
        const double seconds = std::chrono::duration<double>(now - *lastTime).count();
        phasePixels = std::fmod(phasePixels + speedPixelsPerSecond * seconds, periodPixels);
        // fmod keeps the sign of its dividend: with period 40, a phase of -5 becomes 35.
        if (phasePixels < 0.0)
            phasePixels += periodPixels;
    }
    if (!lastTime.has_value() || now > *lastTime)
        lastTime = now;
}

void StrobeMotion::follow(float deviationCents)
{
    if (std::isnan(deviationCents)) {
        stand();
        return;
    }
    const double cents = std::clamp(double(deviationCents), -kTopSpeedCents, kTopSpeedCents);
    speedPixelsPerSecond = cents * kPixelsPerSecondPerCent;
}

}  // namespace tuner
