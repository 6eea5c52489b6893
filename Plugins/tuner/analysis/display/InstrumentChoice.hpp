// What the user chose of the instrument tuner, as small numbers a plug-in
// parameter, an LV2 port or a saved session can carry: the tuning (0 is
// chromatic, 1 onwards the built-in tunings in Tuning::builtInTuningNames'
// order), the capo, the temperament (Temperament::builtInTemperamentNames'
// order), its key, how the editor shows a reading and whether a strum's
// strings are read together. Tunings and
// temperaments that are not built in (custom text, Scala files) are no
// choice: a front end hands them over as an InstrumentDefinition.
//
// Plain data; the packed form fits one atomic word, so any thread may set a
// choice while another reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "tuner/analysis/display/Temperament.hpp"
#include "tuner/analysis/display/Tuning.hpp"

namespace tuner {

// How the precise editor shows a reading.
enum class TunerDisplayMode : int {
    NeedleAndStrobe = 0,
    Needle = 1,
    Strobe = 2,
};
inline constexpr int kTunerDisplayModeCount = 3;
// "Needle and strobe", "Needle", "Strobe".
const char* displayModeName(TunerDisplayMode mode);

// Whether a tuning's strings are read one at a time (the note played) or
// all at once (a strum).
enum class StrumMode : int {
    Off = 0,
    On = 1,
};
inline constexpr int kStrumModeCount = 2;
// "Off", "On".
const char* strumModeName(StrumMode mode);

inline constexpr int kChromaticTuningIndex = 0;
inline constexpr int kTuningChoiceCount = int(kBuiltInTuningCount) + 1;
inline constexpr int kTemperamentChoiceCount = int(kBuiltInTemperamentCount);
inline constexpr int kCapoChoiceCount = kHighestCapoFret + 1;
inline constexpr int kKeyChoiceCount = kSemitonesPerOctave;

// The command-line and file name of a tuning choice: "chromatic",
// "guitar-standard", ...; "" for an index out of range.
std::string_view tuningChoiceName(int tuningIndex);
// The index of a name tuningChoiceName gives, or -1.
int tuningChoiceIndex(std::string_view name);
// "equal", "just", ...; "" out of range, and the reverse (-1 when unknown).
std::string_view temperamentChoiceName(int temperamentIndex);
int temperamentChoiceIndex(std::string_view name);

struct InstrumentChoice {
    int tuningIndex = kChromaticTuningIndex;  // 0 .. kTuningChoiceCount - 1
    int capoFrets = 0;                        // 0 .. kHighestCapoFret
    int temperamentIndex = 0;                 // 0 .. kTemperamentChoiceCount - 1 (0: equal)
    int keyPitchClass = 0;                    // 0 (C) .. 11 (B)
    TunerDisplayMode display = TunerDisplayMode::NeedleAndStrobe;
    StrumMode strum = StrumMode::Off;  // On reads every string at once

    bool operator==(const InstrumentChoice& other) const;
    bool operator!=(const InstrumentChoice& other) const { return !(*this == other); }
};

// Each field taken into its range (out-of-range values give the nearest end).
InstrumentChoice clampedChoice(const InstrumentChoice& choice);

// One word for atomics: packInstrumentChoice(unpack(w)) == w for every
// packed choice; unpacking clamps.
uint32_t packInstrumentChoice(const InstrumentChoice& choice);
InstrumentChoice unpackInstrumentChoice(uint32_t packed);

}  // namespace tuner
