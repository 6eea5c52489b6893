// Strums in the built-in tunings for the front ends' tests (the plug-ins'
// strum ports and parameters): the tunings' targets, a downstroke whose
// strings are each a few cents off, and a partial one far out of tune.
#pragma once

#include <vector>

#include "strum/StrumSignals.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace tuner::testing {

// The strings' targets of the built-in tuning of that name in Hz, in the
// tuning's order, in equal temperament at A4 = 440 Hz.
inline std::vector<double> builtInTargetsHz(const char* tuningName)
{
    const auto tuning = Tuning::builtIn(tuningName);
    const auto targets = TuningTargets::build(*tuning.value, Temperament());
    std::vector<double> hz;
    for (const StringTarget& target : targets.value->targets())
        hz.push_back(target.frequencyHz);
    return hz;
}

// Two seconds of a downstroke of the six strings of guitar-standard, 20 ms
// apart, string k (0 the low E) 4 (k - 2) cents off its target.
inline std::vector<float> guitarDownstroke(double sampleRate)
{
    std::vector<StrummedString> strings;
    for (int index = 0; index < 6; ++index)
        strings.push_back({index, 4.0 * (index - 2), 0.02 * index, 1e-4});
    return strum(strings, builtInTargetsHz("guitar-standard"), 2.0, sampleRate);
}

// A partial downstroke in guitar-standard, 20 ms apart, in the tuning's
// order (low E first): E2 +12, A2 -8, G3 +20 and E4 -15 cents; D3 and B3
// not played. The wound strings are the stiffer.
inline const std::vector<StrummedString>& guitarPartialStrumStrings()
{
    static const std::vector<StrummedString> strings = {
        {0, 12.0, 0.00, 1.5e-4},
        {1, -8.0, 0.02, 1.5e-4},
        {3, 20.0, 0.04, 0.6e-4},
        {5, -15.0, 0.06, 0.6e-4},
    };
    return strings;
}

// Two seconds of guitarPartialStrumStrings.
inline std::vector<float> guitarPartialStrum(double sampleRate)
{
    return strum(guitarPartialStrumStrings(), builtInTargetsHz("guitar-standard"), 2.0, sampleRate);
}

}  // namespace tuner::testing
