// Choosing the period among the key maxima of the normalised square
// difference function, and refining it over its multiples.
//
// A periodic block has maxima of nearly equal height at every multiple of
// its period, and lower ones at fractions of it where some partials line
// up (half the period when the fundamental is weak). The period is the
// first maximum that comes close to the highest (McLeod and Wyvill's
// choice): earlier maxima that stay clearly below are fractions of the
// period, later ones as high are its multiples.
//
// The lag of one maximum is known to a fraction of a lag; the maximum at
// the k-th multiple is known as well, so fitting period x k to the lags of
// all the multiples that fit in the function (least squares through the
// origin) divides the error by about the number of multiples.
#pragma once

#include "tuner/analysis/precise/KeyMaxima.hpp"

namespace tuner {

struct PeriodEstimate {
    bool found = false;
    double period = 0.0;   // lags, fractional
    double clarity = 0.0;  // the height of the chosen maximum, up to 1
};

// The first maximum of at least thresholdRatio x the highest one.
PeriodEstimate choosePeriod(const KeyMaxima& maxima, double thresholdRatio);

// The highest maximum within semitones of period (in lags), if any.
PeriodEstimate maximumNearPeriod(const KeyMaxima& maxima, double period, double semitones);

// The estimate an octave down, and again, for as long as the maxima at the
// even multiples of its period stand, on average, more than margin above
// those at the odd multiples next below them; octaves counts the steps. A
// note is as periodic at every multiple of its period (less a little for
// its decay), so even multiples clearly more periodic than odd ones show
// that the estimate is half the period: that of a low note whose odd
// partials are weak against the even ones, whose maximum at half its
// period can come within McLeod's threshold of the highest. Averaging over
// the pairs keeps the noise in single maxima from moving a note down.
PeriodEstimate lowerOctaveWhileClearer(const KeyMaxima& maxima, PeriodEstimate estimate,
                                       double margin, int32_t& octaves);

// The period fitted over the maxima at its multiples. A multiple counts
// when a maximum lies within a quarter period of where it should and is at
// least minimumHeight high; the fit follows the multiples one by one, so
// that a small error at the first does not lead the search astray later.
double refinePeriod(const KeyMaxima& maxima, double period, double minimumHeight);

}  // namespace tuner
