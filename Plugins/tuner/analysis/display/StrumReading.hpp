// What a strum analysis reads at one readout: for each string of the tuning,
// in the tuning's order, whether it sounds and, if so, its frequency and its
// deviation from its target. Plain data, so that every front end can show
// it without knowing the analysis behind it.
#pragma once

#include <array>

namespace tuner {

// The most strings a strum analysis follows at once: a seven-string guitar.
inline constexpr int kMostStrumStrings = 7;

struct StringReading {
    bool sounding = false;
    float frequencyHz = 0.0f;     // the string's first partial; 0 unless sounding
    float deviationCents = 0.0f;  // from the string's target; negative is flat
};

struct StrumReading {
    bool active = false;  // false while the analysis is stopped, unconfigured or at a bad rate
    int stringCount = 0;  // the tuning's strings, 0 to kMostStrumStrings
    std::array<StringReading, kMostStrumStrings> strings{};
};

}  // namespace tuner
