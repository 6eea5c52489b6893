// The built-in temperaments, each from its definition:
//
//   just         5-limit just intonation on C: 1/1 16/15 9/8 6/5 5/4 4/3 45/32
//                3/2 8/5 5/3 9/5 15/8, every note a product of pure fifths 3/2
//                and pure major thirds 5/4 (F# a 5/4 above D, Bb a 6/5 above
//                G); J. Murray Barbour, "Tuning and Temperament: A Historical
//                Survey", Michigan State College Press, 1951, chapter on just
//                intonation, where the test's published table comes from.
//   pythagorean  pure fifths 3/2 from Eb to G#, the wolf between G# and Eb
//                (Barbour 1951, chapter on Pythagorean tuning).
//   meantone     quarter-comma meantone: fifths narrowed by a quarter of the
//                syntonic comma 81/80 so that four of them make a pure major
//                third 5/4, the chain from Eb to G# on C (Pietro Aron,
//                "Toscanello in musica", 1523; Barbour 1951, chapter on
//                meantone temperament).
//   werckmeister3  the fifths C-G, G-D, D-A and B-F# narrowed by a quarter of
//                the Pythagorean comma, the rest pure (Andreas Werckmeister,
//                "Musicalische Temperatur", Quedlinburg, 1691; the third of
//                his correct temperaments, Barbour 1951, chapter on irregular
//                systems).
//   kirnberger3  C-G, G-D, D-A and A-E narrowed by a quarter of the syntonic
//                comma, F#-C# by the schisma (the Pythagorean comma less the
//                syntonic), the rest pure (Johann Philipp Kirnberger, "Die
//                Kunst des reinen Satzes in der Musik", vol. 2, Berlin, 1779;
//                Barbour 1951).
//   vallotti     the six fifths F-C-G-D-A-E-B narrowed by a sixth of the
//                Pythagorean comma, the rest pure (Francesco Antonio Vallotti,
//                "Della scienza teorica e pratica della moderna musica",
//                Padua, 1779; Barbour 1951).
//   young        Thomas Young's second temperament: the six fifths
//                C-G-D-A-E-B-F# narrowed by a sixth of the Pythagorean comma,
//                the rest pure (Thomas Young, "Outlines of Experiments and
//                Inquiries Respecting Sound and Light", Philosophical
//                Transactions of the Royal Society 90, 1800, pp. 106-150;
//                Barbour 1951).
#include "tuner/analysis/display/Temperament.hpp"

#include <cmath>
#include <utility>

namespace tuner {
namespace {

constexpr int kFifthsInCircle = kSemitonesPerOctave;
constexpr int kSemitonesPerFifth = 7;

double pureFifthCents()
{
    return centsOfRatio(3.0 / 2.0);
}
// Twelve pure fifths over seven octaves: 3^12 / 2^19.
double pythagoreanCommaCents()
{
    return centsOfRatio(531441.0 / 524288.0);
}
// Four pure fifths over a pure major third and two octaves: 81/80.
double syntonicCommaCents()
{
    return centsOfRatio(81.0 / 80.0);
}

// The offset from equal temperament of a pitch this many cents above C,
// brought within half an octave of 0.
double offsetAboveC(double centsAboveC, int pitchClass)
{
    double offset = std::fmod(centsAboveC, kCentsPerOctave) - kCentsPerSemitone * pitchClass;
    if (offset >= kCentsPerOctave / 2.0)
        offset -= kCentsPerOctave;
    if (offset < -kCentsPerOctave / 2.0)
        offset += kCentsPerOctave;
    return offset;
}

// The fifths of the circle from C upwards: C-G, G-D, D-A, A-E, E-B, B-F#,
// F#-C#, C#-G#, G#-Eb, Eb-Bb, Bb-F, F-C.
enum Fifth { CG, GD, DA, AE, EB, BFs, FsCs, CsGs, GsEb, EbBb, BbF, FC };

// Offsets on C of a circle of fifths, each narrowed from pure by the cents
// given; the fifth at wolf (if any) takes what the other eleven leave of the
// Pythagorean comma, so that the circle closes on C.
Temperament::DegreeOffsetsCents circleOfFifths(std::array<double, kFifthsInCircle> narrowingCents,
                                               int wolf = -1)
{
    if (wolf >= 0) {
        double others = 0.0;
        for (int i = 0; i < kFifthsInCircle; ++i)
            others += i == wolf ? 0.0 : narrowingCents[i];
        narrowingCents[wolf] = pythagoreanCommaCents() - others;
    }
    Temperament::DegreeOffsetsCents offsets{};
    double centsAboveC = 0.0;
    for (int fifth = 0; fifth + 1 < kFifthsInCircle; ++fifth) {
        centsAboveC += pureFifthCents() - narrowingCents[fifth];
        const int pitchClass = (kSemitonesPerFifth * (fifth + 1)) % kSemitonesPerOctave;
        offsets[pitchClass] = offsetAboveC(centsAboveC, pitchClass);
    }
    return offsets;
}

Temperament::DegreeOffsetsCents fromRatios(const std::array<double, kSemitonesPerOctave>& ratios)
{
    Temperament::DegreeOffsetsCents offsets{};
    for (int pitchClass = 0; pitchClass < kSemitonesPerOctave; ++pitchClass)
        offsets[pitchClass] = offsetAboveC(centsOfRatio(ratios[pitchClass]), pitchClass);
    return offsets;
}

Temperament::DegreeOffsetsCents offsetsOfBuiltIn(std::size_t index)
{
    const double pythagoreanSixth = pythagoreanCommaCents() / 6.0;
    const double pythagoreanQuarter = pythagoreanCommaCents() / 4.0;
    const double syntonicQuarter = syntonicCommaCents() / 4.0;
    const double q = syntonicQuarter;
    switch (index) {
    case 1:
        return fromRatios({1.0, 16.0 / 15.0, 9.0 / 8.0, 6.0 / 5.0, 5.0 / 4.0, 4.0 / 3.0,
                           45.0 / 32.0, 3.0 / 2.0, 8.0 / 5.0, 5.0 / 3.0, 9.0 / 5.0, 15.0 / 8.0});
    case 2:
        return circleOfFifths({}, GsEb);
    case 3:
        return circleOfFifths({q, q, q, q, q, q, q, q, 0.0, q, q, q}, GsEb);
    case 4: {
        std::array<double, kFifthsInCircle> narrowing{};
        narrowing[CG] = narrowing[GD] = narrowing[DA] = narrowing[BFs] = pythagoreanQuarter;
        return circleOfFifths(narrowing);
    }
    case 5: {
        std::array<double, kFifthsInCircle> narrowing{};
        narrowing[CG] = narrowing[GD] = narrowing[DA] = narrowing[AE] = syntonicQuarter;
        narrowing[FsCs] = pythagoreanCommaCents() - syntonicCommaCents();  // the schisma
        return circleOfFifths(narrowing);
    }
    case 6: {
        std::array<double, kFifthsInCircle> narrowing{};
        for (Fifth fifth : {FC, CG, GD, DA, AE, EB})
            narrowing[fifth] = pythagoreanSixth;
        return circleOfFifths(narrowing);
    }
    case 7: {
        std::array<double, kFifthsInCircle> narrowing{};
        for (Fifth fifth : {CG, GD, DA, AE, EB, BFs})
            narrowing[fifth] = pythagoreanSixth;
        return circleOfFifths(narrowing);
    }
    default:
        return {};
    }
}

constexpr std::array<std::string_view, kBuiltInTemperamentCount> kBuiltInNames = {
    "equal", "just", "pythagorean", "meantone", "werckmeister3", "kirnberger3", "vallotti", "young",
};

}  // namespace

Temperament::Temperament() : name_("equal") {}

Temperament::Temperament(std::string name, const DegreeOffsetsCents& offsetsCents)
    : name_(std::move(name))
{
    for (int degree = 0; degree < kSemitonesPerOctave; ++degree)
        degreeOffsetsCents_[degree] = offsetsCents[degree] - offsetsCents[0];
}

const std::array<std::string_view, kBuiltInTemperamentCount>& Temperament::builtInTemperamentNames()
{
    return kBuiltInNames;
}

ValueOrMessage<Temperament> Temperament::builtIn(std::string_view name)
{
    for (std::size_t i = 0; i < kBuiltInTemperamentCount; ++i) {
        if (kBuiltInNames[i] == name)
            return acceptedValue(Temperament(std::string(name), offsetsOfBuiltIn(i)));
    }
    return refusedValue<Temperament>("No built-in temperament is called \"" + std::string(name) +
                                     "\"");
}

ValueOrMessage<Temperament> Temperament::fromDegreeOffsets(std::string name,
                                                           const DegreeOffsetsCents& offsetsCents)
{
    for (int degree = 0; degree < kSemitonesPerOctave; ++degree) {
        if (!std::isfinite(offsetsCents[degree]))
            return refusedValue<Temperament>(
                "Temperament \"" + name + "\" has no number for degree " + std::to_string(degree));
    }
    return acceptedValue(Temperament(std::move(name), offsetsCents));
}

ValueOrMessage<Temperament> Temperament::onKey(int keyPitchClass) const
{
    if (keyPitchClass < 0 || keyPitchClass >= kSemitonesPerOctave)
        return refusedValue<Temperament>("Key " + std::to_string(keyPitchClass) +
                                         " is not a pitch class from 0 (C) to 11 (B)");
    Temperament transposed = *this;
    transposed.keyPitchClass_ = keyPitchClass;
    return acceptedValue(std::move(transposed));
}

double Temperament::offsetCents(int pitchClass) const noexcept
{
    const int degree = ((pitchClass - keyPitchClass_) % kSemitonesPerOctave + kSemitonesPerOctave) %
                       kSemitonesPerOctave;
    return degreeOffsetsCents_[degree];
}

double Temperament::largestOffsetCents() const noexcept
{
    double largest = 0.0;
    for (double offset : degreeOffsetsCents_)
        largest = std::fmax(largest, std::fabs(offset));
    return largest;
}

}  // namespace tuner
