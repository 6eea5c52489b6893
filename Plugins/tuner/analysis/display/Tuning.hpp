// An instrument's tuning: its name and its strings as players write them
// (low to high on a guitar, G C E A on a ukulele, the short fifth string
// first on a banjo), each a target note and an offset in cents, and a capo
// that raises every target by a number of frets (semitones).
//
// Control thread: building, parsing and the capo allocate.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

struct TuningString {
    int noteNumber;      // as written, without the capo (A4 = 69)
    double offsetCents;  // added to the note's frequency; negative is flat
    // How the note was written ("Eb2" with a flat), so that it is named so.
    Accidentals spelling = Accidentals::Sharps;
};

inline constexpr int kHighestCapoFret = 7;
// Offsets a custom string may carry, and how many strings a tuning may have.
inline constexpr double kLargestStringOffsetCents = 100.0;
inline constexpr std::size_t kMostTuningStrings = 16;
inline constexpr std::size_t kBuiltInTuningCount = 23;

class Tuning {
public:
    // "guitar-standard", "bass-4", "ukulele", ...: one of builtInTuningNames().
    static ValueOrMessage<Tuning> builtIn(std::string_view name);
    static const std::array<std::string_view, kBuiltInTuningCount>& builtInTuningNames();
    // A built-in tuning's strings as players write them ("Eb2 Ab2 Db3 ..."),
    // the text builtIn parses; "" for a name builtIn refuses.
    static std::string_view builtInTuningText(std::string_view name);

    // Words separated by spaces, each a note in scientific pitch notation and
    // an optional offset in cents with its sign: "D2 A2 D3 G3 B3-2 E4" (the
    // B two cents flat), "E2+3.5". A refusal names the word.
    static ValueOrMessage<Tuning> fromText(std::string name, std::string_view text);

    // The same strings under a capo at frets 0 (none) to 7.
    ValueOrMessage<Tuning> withCapo(int frets) const;

    const std::string& name() const { return name_; }
    const std::vector<TuningString>& strings() const { return strings_; }
    int capoFrets() const { return capoFrets_; }
    // The note a string sounds at, the capo's frets included; stringIndex
    // below strings().size().
    int targetNoteNumber(std::size_t stringIndex) const;

private:
    Tuning(std::string name, std::vector<TuningString> strings);

    std::string name_;
    std::vector<TuningString> strings_;
    int capoFrets_ = 0;
};

}  // namespace tuner
