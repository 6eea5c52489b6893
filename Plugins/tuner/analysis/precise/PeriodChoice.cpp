#include "tuner/analysis/precise/PeriodChoice.hpp"

#include <cmath>

#include "tuner/analysis/display/Cents.hpp"

namespace tuner {

PeriodEstimate choosePeriod(const KeyMaxima& maxima, double thresholdRatio)
{
    PeriodEstimate estimate;
    double highest = 0.0;
    for (int32_t i = 0; i < maxima.count(); ++i) {
        if (maxima[i].height > highest) {
            highest = maxima[i].height;
        }
    }
    if (!(highest > 0.0)) {
        return estimate;
    }
    for (int32_t i = 0; i < maxima.count(); ++i) {
        if (maxima[i].height >= thresholdRatio * highest) {
            estimate.found = true;
            estimate.period = maxima[i].lag;
            estimate.clarity = maxima[i].height;
            return estimate;
        }
    }
    return estimate;
}

PeriodEstimate maximumNearPeriod(const KeyMaxima& maxima, double period, double semitones)
{
    PeriodEstimate estimate;
    const double ratio = ratioOfSemitones(semitones);
    for (int32_t i = 0; i < maxima.count(); ++i) {
        const KeyMaximum& m = maxima[i];
        if (m.lag > period / ratio && m.lag < period * ratio && m.height > estimate.clarity) {
            estimate.found = true;
            estimate.period = m.lag;
            estimate.clarity = m.height;
        }
    }
    return estimate;
}

namespace {

// The index of the maximum nearest to lag within tolerance, or -1.
int32_t maximumNear(const KeyMaxima& maxima, double lag, double tolerance)
{
    int32_t nearest = -1;
    double nearestDistance = tolerance;
    for (int32_t i = 0; i < maxima.count(); ++i) {
        const double distance = std::fabs(maxima[i].lag - lag);
        if (distance <= nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace

double refinePeriod(const KeyMaxima& maxima, double period, double minimumHeight)
{
    if (maxima.count() == 0 || !(period > 0.0)) {
        return period;
    }
    const double lastLag = maxima[maxima.count() - 1].lag;
    const double tolerance = 0.25 * period;
    double sumProducts = 0.0;  // sum of k x lag_k
    double sumSquares = 0.0;   // sum of k^2
    double fitted = period;
    for (int32_t k = 1; k * fitted <= lastLag + tolerance; ++k) {
        const int32_t i = maximumNear(maxima, k * fitted, tolerance);
        if (i < 0 || maxima[i].height < minimumHeight) {
            continue;
        }
        sumProducts += k * maxima[i].lag;
        sumSquares += static_cast<double>(k) * k;
        fitted = sumProducts / sumSquares;
    }
    return fitted;
}

}  // namespace tuner
