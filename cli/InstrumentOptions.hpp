// The instrument options of tuner-cli: --tuning, --capo, --temperament and
// --key as given, what they mean together (the InstrumentDefinition the
// session's core names readings against), and the lists --list-tunings and
// --list-temperaments print.
#pragma once

#include <optional>
#include <string>

#include "tuner/analysis/display/Instrument.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace cli {

struct InstrumentOptions {
    // A built-in tuning's name, "chromatic", or notes such as "D2 A2 D3 G3 B3-2 E4".
    std::optional<std::string> tuning;
    std::optional<int> capoFrets;  // 0 to tuner::kHighestCapoFret
    // A built-in temperament's name, or the path of a Scala file.
    std::optional<std::string> temperament;
    std::optional<int> keyPitchClass;  // 0 (C) to 11 (B)

    bool anyGiven() const { return tuning || capoFrets || temperament || keyPitchClass; }
    // The name of one of the options given ("--tuning", else "--capo", ...), for messages.
    const char* firstGivenName() const;
};

// The tuning, capo, temperament and key the options name; a Scala file is
// read here. A refusal is a usage error in one line: a name no built-in has,
// malformed notes, a capo without a tuning, a Scala file that cannot be read
// or holds no 12-note scale.
tuner::ValueOrMessage<tuner::InstrumentDefinition>
instrumentDefinitionOf(const InstrumentOptions& options);

// The name tuner-cli's results give the tuning of a definition: the
// tuning's own ("guitar-standard", "custom" for notes given), or "chromatic".
std::string tuningNameOf(const tuner::InstrumentDefinition& definition);

// --list-tunings: a line per built-in tuning, name<TAB>strings as players
// write them. --list-temperaments: name<TAB>what it is.
std::string tuningList();
std::string temperamentList();

}  // namespace cli
