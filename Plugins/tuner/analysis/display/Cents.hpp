// The units pitch is measured in: the octave of twelve equal semitones, and
// the cent, a hundredth of a semitone. Deviations everywhere in the tuner
// are in cents; frequency ratios come from here and nowhere else.
#pragma once

#include <cmath>

namespace tuner {

inline constexpr int kSemitonesPerOctave = 12;
inline constexpr float kCentsPerSemitone = 100.0f;
inline constexpr double kCentsPerOctave = 1200.0;

// The frequency ratio of an interval: 2 for 12 semitones or 1200 cents.
inline double ratioOfSemitones(double semitones)
{
    return std::exp2(semitones / kSemitonesPerOctave);
}
inline double ratioOfCents(double cents)
{
    return std::exp2(cents / kCentsPerOctave);
}
// The interval of a frequency ratio in cents: 1200 for 2. ratio > 0.
inline double centsOfRatio(double ratio)
{
    return kCentsPerOctave * std::log2(ratio);
}

}  // namespace tuner
