/*
 * Converts the chosen settings between indexes, names and one packed 32-bit word. The
 * index-to-name functions check the range and read the built-in lists; the name-to-index functions
 * search by calling them, so both directions share one order. Packing and unpacking both go
 * through clampedChoice and must agree on the six field positions.
 */
#include "tuner/analysis/display/InstrumentChoice.hpp"

#include <algorithm>

namespace tuner {
namespace {

constexpr std::string_view kChromaticName = "chromatic";
constexpr int kFieldBits = 5;  // six fields of up to 32 values, the top bits left free
constexpr uint32_t kFieldMask = (1u << kFieldBits) - 1;

// count must be at least 1, or the upper bound would fall below the lower one.
int clampIndex(int value, int count)
{
    return std::clamp(value, 0, count - 1);
}

static_assert(kTuningChoiceCount <= (1 << kFieldBits), "a tuning index fits its field");

// Position 0 is the lowest five bits. For packed 98, position 0 gives 98 & 31 = 2 and position 1
// gives 98 >> 5 = 3.
uint32_t field(uint32_t packed, int position)
{
    return (packed >> (position * kFieldBits)) & kFieldMask;
}

}  // namespace

const char* strumModeName(StrumMode mode)
{
    return mode == StrumMode::On ? "On" : "Off";
}

const char* displayModeName(TunerDisplayMode mode)
{
    switch (mode) {
    case TunerDisplayMode::Needle:
        return "Needle";
    case TunerDisplayMode::Strobe:
        return "Strobe";
    case TunerDisplayMode::NeedleAndStrobe:
        // Leaves the switch for the final return, which also answers for a number that is no
        // enumerator.
        break;
    }
    return "Needle and strobe";
}

std::string_view tuningChoiceName(int tuningIndex)
{
    if (tuningIndex == kChromaticTuningIndex)
        return kChromaticName;
    if (tuningIndex < 1 || tuningIndex >= kTuningChoiceCount)
        return {};
    // Index 0 is chromatic and not in the built-in list, so choice 1 reads element 0.
    return Tuning::builtInTuningNames()[std::size_t(tuningIndex - 1)];
}

int tuningChoiceIndex(std::string_view name)
{
    // Starts at 0 so that "chromatic" is found too; the comparison is exact, case included.
    for (int i = 0; i < kTuningChoiceCount; ++i)
        if (tuningChoiceName(i) == name)
            return i;
    return -1;
}

std::string_view temperamentChoiceName(int temperamentIndex)
{
    if (temperamentIndex < 0 || temperamentIndex >= kTemperamentChoiceCount)
        return {};
    return Temperament::builtInTemperamentNames()[std::size_t(temperamentIndex)];
}

int temperamentChoiceIndex(std::string_view name)
{
    for (int i = 0; i < kTemperamentChoiceCount; ++i)
        if (temperamentChoiceName(i) == name)
            return i;
    return -1;
}

bool InstrumentChoice::operator==(const InstrumentChoice& other) const
{
    return tuningIndex == other.tuningIndex && capoFrets == other.capoFrets &&
           temperamentIndex == other.temperamentIndex && keyPitchClass == other.keyPitchClass &&
           display == other.display && strum == other.strum;
}

InstrumentChoice clampedChoice(const InstrumentChoice& choice)
{
    InstrumentChoice clamped;
    clamped.tuningIndex = clampIndex(choice.tuningIndex, kTuningChoiceCount);
    clamped.capoFrets = clampIndex(choice.capoFrets, kCapoChoiceCount);
    clamped.temperamentIndex = clampIndex(choice.temperamentIndex, kTemperamentChoiceCount);
    clamped.keyPitchClass = clampIndex(choice.keyPitchClass, kKeyChoiceCount);
    clamped.display = TunerDisplayMode(clampIndex(int(choice.display), kTunerDisplayModeCount));
    clamped.strum = StrumMode(clampIndex(int(choice.strum), kStrumModeCount));
    return clamped;
}

uint32_t packInstrumentChoice(const InstrumentChoice& choice)
{
    // Clamping before the shifts keeps each value inside its own five bits; a negative one
    // converted to unsigned would spill over the other fields. Tuning 2 with capo 3 and zeros
    // elsewhere packs to 2 | 96 = 98.
    const InstrumentChoice c = clampedChoice(choice);
    return uint32_t(c.tuningIndex) | uint32_t(c.capoFrets) << kFieldBits |
           uint32_t(c.temperamentIndex) << (2 * kFieldBits) |
           uint32_t(c.keyPitchClass) << (3 * kFieldBits) | uint32_t(c.display) << (4 * kFieldBits) |
           uint32_t(c.strum) << (5 * kFieldBits);
}

InstrumentChoice unpackInstrumentChoice(uint32_t packed)
{
    InstrumentChoice choice;
    choice.tuningIndex = int(field(packed, 0));
    choice.capoFrets = int(field(packed, 1));
    choice.temperamentIndex = int(field(packed, 2));
    choice.keyPitchClass = int(field(packed, 3));
    choice.display = TunerDisplayMode(int(field(packed, 4)));
    choice.strum = StrumMode(int(field(packed, 5)));
    // Five bits can hold up to 31, more than some fields allow, so an arbitrary word still needs
    // clamping: a display field of 31 becomes 2, Strobe.
    return clampedChoice(choice);
}

}  // namespace tuner
