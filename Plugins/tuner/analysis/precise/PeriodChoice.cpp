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

// How much the maxima at the even multiples of period stand above those at
// the odd multiples just below them, on average over the pairs whose two
// maxima are found; false for none. The multiples are followed as
// refinePeriod follows them.
bool evenMultiplesExcess(const KeyMaxima& maxima, double period, double& excess)
{
    excess = 0.0;
    if (maxima.count() == 0 || !(period > 0.0)) {
        return false;
    }
    const double lastLag = maxima[maxima.count() - 1].lag;
    const double tolerance = 0.25 * period;
    double fitted = period;
    double sumProducts = 0.0;
    double sumSquares = 0.0;
    double oddHeight = -1.0;  // the maximum at the latest odd multiple, -1 for none
    double sum = 0.0;
    int32_t pairs = 0;
    for (int32_t k = 1; k * fitted <= lastLag + tolerance; ++k) {
        const int32_t i = maximumNear(maxima, k * fitted, tolerance);
        const double height = i < 0 ? -1.0 : maxima[i].height;
        if (i >= 0) {
            sumProducts += k * maxima[i].lag;
            sumSquares += static_cast<double>(k) * k;
            fitted = sumProducts / sumSquares;
        }
        if (k % 2 == 1) {
            oddHeight = height;
        } else if (oddHeight >= 0.0 && height >= 0.0) {
            sum += height - oddHeight;
            ++pairs;
        }
    }
    if (pairs == 0) {
        return false;
    }
    excess = sum / pairs;
    return true;
}

}  // namespace

PeriodEstimate lowerOctaveWhileClearer(const KeyMaxima& maxima, PeriodEstimate estimate,
                                       double margin, int32_t& octaves)
{
    // Wide enough for the error of a single maximum's lag, narrow enough to
    // leave out the maxima at 3/2 and 5/2 of the period.
    constexpr double kDoubledPeriodSemitones = 1.0;
    octaves = 0;
    double excess = 0.0;
    while (estimate.found && evenMultiplesExcess(maxima, estimate.period, excess) &&
           excess > margin) {
        const PeriodEstimate doubled =
            maximumNearPeriod(maxima, 2.0 * estimate.period, kDoubledPeriodSemitones);
        if (!doubled.found) {
            break;
        }
        estimate = doubled;
        ++octaves;
    }
    return estimate;
}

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
