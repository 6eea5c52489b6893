#include "tuner/analysis/precise/PitchSmoother.hpp"

#include <cmath>

namespace tuner {
namespace {

// A reading this many standard deviations of the innovation away from the
// prediction is taken as a new pitch (a bend, or a note the onset search
// did not tell apart), not as noise about the old one.
constexpr double kJumpSigmas = 4.0;

}  // namespace

double PitchSmoother::update(double cents, double varianceCents2, double elapsedSeconds)
{
    const double measurementVariance = std::fmax(varianceCents2, 0.0);
    if (following) {
        const double predictedVariance =
            estimateVariance + processVariance * std::fmax(elapsedSeconds, 0.0);
        const double innovation = cents - estimateCents;
        const double innovationVariance = predictedVariance + measurementVariance;
        if (innovationVariance > 0.0 &&
            innovation * innovation <= kJumpSigmas * kJumpSigmas * innovationVariance) {
            const double gain = predictedVariance / innovationVariance;
            estimateCents += gain * innovation;
            estimateVariance = (1.0 - gain) * predictedVariance;
            return estimateCents;
        }
    }
    following = true;
    estimateCents = cents;
    estimateVariance = measurementVariance;
    return estimateCents;
}

}  // namespace tuner
