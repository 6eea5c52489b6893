// A temperament: for each of the twelve pitch classes, its offset in cents
// from equal temperament, counted on a key. The table holds the degrees above
// the key (degree 0 is the key itself, always 0 cents, so the key's note
// sounds as in equal temperament); moving the key transposes the table.
//
// The built-in temperaments are computed from their definitions (ratios of
// small whole numbers, fifths narrowed by fractions of a comma) in
// Temperament.cpp, where their sources are named.
//
// Control thread: building and transposing allocate (the name). Reading an
// offset does not.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

inline constexpr std::size_t kBuiltInTemperamentCount = 8;

class Temperament {
public:
    using DegreeOffsetsCents = std::array<double, kSemitonesPerOctave>;

    // Equal temperament on C.
    Temperament();

    // "equal", "just", "pythagorean", "meantone", "werckmeister3",
    // "kirnberger3", "vallotti", "young": on C.
    static ValueOrMessage<Temperament> builtIn(std::string_view name);
    static const std::array<std::string_view, kBuiltInTemperamentCount>& builtInTemperamentNames();

    // A table of the degrees' offsets above the key (degree 0 first), made
    // relative to degree 0 so that the key keeps 0. Refuses offsets that are
    // not finite.
    static ValueOrMessage<Temperament> fromDegreeOffsets(std::string name,
                                                         const DegreeOffsetsCents& offsetsCents);

    // The same temperament on another key, a pitch class 0 (C) to 11 (B).
    ValueOrMessage<Temperament> onKey(int keyPitchClass) const;

    const std::string& name() const { return name_; }
    int keyPitchClass() const { return keyPitchClass_; }
    const DegreeOffsetsCents& degreeOffsetsCents() const { return degreeOffsetsCents_; }

    // The offset of a pitch class (0 = C, taken modulo 12) from equal
    // temperament. Any thread; no allocation.
    double offsetCents(int pitchClass) const noexcept;
    // The largest offset in size, for searches that must reach every note.
    double largestOffsetCents() const noexcept;

private:
    Temperament(std::string name, const DegreeOffsetsCents& offsetsCents);

    std::string name_;
    int keyPitchClass_ = 0;
    DegreeOffsetsCents degreeOffsetsCents_{};
};

}  // namespace tuner
