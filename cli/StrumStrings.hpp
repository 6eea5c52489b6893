// How tuner-cli writes a strum reading: every string of the tuning, in the
// order the tuning lists them (a guitar's low E first), each named by its
// target as the tuning writes it (Eb2 in a tuning written with flats), the
// capo included.
//
// JSON, an array with null for a string not read:
//     [{"target":"E2","frequencyHz":82.47,"deviation":1.3},null,...]
// (frequency with two decimals, deviation with one, 0.0 and never -0.0
// when it rounds to nothing). Text, one field per string, the names padded
// to the longest and the deviations aligned, "--" for a string not read:
//     E2  +1.3  A2  -0.4  D3    --  G3  +0.0  B3    --  E4  +2.1
#pragma once

#include <string>
#include <vector>

#include "tuner/analysis/display/StrumReading.hpp"
#include "tuner/analysis/display/Tuning.hpp"

namespace cli {

class StrumStrings {
public:
    // tuning: at most tuner::kMostStrumStrings strings.
    explicit StrumStrings(const tuner::Tuning& tuning);

    // A reading that is not active, or one of another string count, reads
    // no string: every entry null or "--".
    std::string json(const tuner::StrumReading& reading) const;
    std::string text(const tuner::StrumReading& reading) const;

    int stringCount() const { return static_cast<int>(targets.size()); }

private:
    // The string's reading when it sounds, else null.
    const tuner::StringReading* sounding(const tuner::StrumReading& reading, int index) const;

    std::vector<std::string> targets;  // "E2", "Eb2", ...
    int nameWidth = 0;
};

}  // namespace cli
