// The core with the precise analysis names plucked notes as the instrument
// tuner does: by every built-in tuning's strings, in every built-in
// temperament, with a capo, custom offsets and a Scala scale, to a
// fraction of a cent. Synthesized notes (a stiff string's partials) at
// 48000 Hz, read every 100 ms as the front ends do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/PluckedNotes.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/ScalaScale.hpp"
#include "tuner/core/ReadoutSchedule.hpp"
#include "tuner/core/TunerCore.hpp"

namespace tuner {
namespace {

constexpr double kRateHz = 48000.0;
constexpr int32_t kBlockFrames = 512;
// The precise analysis on a clean note, and the deviation shown to a tenth.
constexpr double kToleranceCents = 0.2;
// Published offsets are given to a hundredth of a cent.
constexpr double kTableCents = 0.0051;

double equalTemperedHz(int noteNumber, double referenceHz = 440.0)
{
    return referenceHz * std::exp2((noteNumber - kNoteNumberOfA4) / 12.0);
}

double raisedByCents(double frequencyHz, double cents)
{
    return frequencyHz * std::exp2(cents / 1200.0);
}

// A plucked note whose first partial (the pitch it is tuned by) lies at
// frequencyHz, fed in blocks with a readout every 100 ms; the last reading.
ReadoutResult lastReading(TunerCore& core, double frequencyHz)
{
    testing::Pluck pluck;
    pluck.inharmonicity = 1e-4;
    pluck.fundamentalHz = frequencyHz / std::sqrt(1.0 + pluck.inharmonicity);
    pluck.seconds = 0.7;
    const std::vector<float> note = testing::pluckedNote(pluck, kRateHz);
    core.setSampleRate(float(kRateHz));
    core.start();
    ReadoutSchedule schedule{int64_t(kRateHz)};
    ReadoutResult shown;
    for (size_t done = 0; done + kBlockFrames <= note.size(); done += kBlockFrames) {
        core.processBlock(note.data() + done, nullptr, kBlockFrames);
        if (schedule.advancePast(int64_t(done + kBlockFrames)) > 0) {
            const ReadoutResult result = core.readout();
            if (result.kind == ReadoutKind::Reading)
                shown = result;
        }
    }
    return shown;
}

// What a reading should name.
struct Expected {
    std::string noteText;
    int stringNumber;  // 0: chromatic
    double targetHz;
    double deviationCents;
};

void expectNamed(const ReadoutResult& reading, const Expected& expected, const std::string& row)
{
    ASSERT_EQ(reading.kind, ReadoutKind::Reading) << row;
    ASSERT_TRUE(reading.hasInstrumentReading) << row;
    const InstrumentReading& named = reading.instrument;
    EXPECT_EQ(named.noteText, expected.noteText) << row;
    EXPECT_EQ(named.stringNumber, expected.stringNumber) << row;
    EXPECT_NEAR(1200.0 * std::log2(named.targetHz / expected.targetHz), 0.0, kTableCents)
        << row << ": target " << named.targetHz << " Hz, expected " << expected.targetHz;
    EXPECT_NEAR(named.deviationCents, expected.deviationCents, kToleranceCents)
        << row << " at " << reading.note.frequencyHz << " Hz";
}

TunerCore preciseCore()
{
    return TunerCore(createTunerAnalysis(kPreciseAnalysisName));
}

// Every string of every built-in tuning, played 12 cents sharp, reads as
// that string (numbered as players count: 1 is the last one listed) at +12.
TEST(InstrumentNaming, ReadsEveryStringOfEveryBuiltInTuning)
{
    for (const std::string_view name : Tuning::builtInTuningNames()) {
        const Tuning tuning = *Tuning::builtIn(name).value;
        const int count = int(tuning.strings().size());
        for (int i = 0; i < count; ++i) {
            const int noteNumber = tuning.targetNoteNumber(size_t(i));
            TunerCore core = preciseCore();
            InstrumentChoice choice;
            choice.tuningIndex = tuningChoiceIndex(name);
            core.setInstrumentChoice(choice);
            const double targetHz = equalTemperedHz(noteNumber);
            const ReadoutResult reading = lastReading(core, raisedByCents(targetHz, 12.0));
            const std::string written =
                formatPitchNotation(noteNumber, tuning.strings()[size_t(i)].spelling);
            expectNamed(reading, {written, count - i, targetHz, 12.0},
                        std::string(name) + " string " + std::to_string(count - i));
        }
    }
}

// Each built-in temperament: a note played at its equal-tempered pitch
// reads as that note, off by the temperament's offset for it, and the
// target is the tempered note. Offsets in cents from equal temperament as
// the published tables give them (Barbour, "Tuning and Temperament", 1951).
TEST(InstrumentNaming, ReadsNotesInEveryBuiltInTemperamentOnItsKey)
{
    struct Row {
        const char* temperament;
        const char* key;
        const char* note;
        double offsetCents;  // the note's, from equal temperament
    };
    const Row rows[] = {
        {"equal", "C", "E4", 0.0},           {"just", "C", "E4", -13.69},  // 5/4
        {"just", "G", "B3", -13.69},         // the key's major third, transposed
        {"pythagorean", "C", "G#4", 15.64},  // eight pure fifths up from C
        {"meantone", "C", "G#4", -27.37},    // the chain ends on G#, not Ab
        {"meantone", "C", "D#4", 10.26},     // and begins on Eb
        {"werckmeister3", "C", "E4", -9.78}, {"kirnberger3", "C", "A3", -10.26},
        {"vallotti", "C", "F4", 1.96},       {"young", "C", "F#3", -11.73},
        {"young", "D", "G#3", -11.73},  // on D: its tritone, as F# is C's
    };
    std::set<std::string> tested;
    for (const Row& row : rows) {
        tested.insert(row.temperament);
        InstrumentChoice choice;
        choice.temperamentIndex = temperamentChoiceIndex(row.temperament);
        choice.keyPitchClass = *parsePitchClass(row.key).value;
        TunerCore core = preciseCore();
        core.setInstrumentChoice(choice);
        const int noteNumber = *parsePitchNotation(row.note).value;
        const double equalHz = equalTemperedHz(noteNumber);
        expectNamed(lastReading(core, equalHz),
                    {row.note, 0, raisedByCents(equalHz, row.offsetCents), -row.offsetCents},
                    std::string(row.temperament) + " on " + row.key + ", " + row.note);
    }
    const auto& names = Temperament::builtInTemperamentNames();
    EXPECT_EQ(tested, std::set<std::string>(names.begin(), names.end()));
}

// Definitions no choice names, and the edges of the nearest string: in
// guitar-standard E2 and A2 lie 500 cents apart, so up to 250 cents above
// E2 is still string 6.
TEST(InstrumentNaming, ReadsStringsFarOutOfTuneUnderACapoWithOffsetsAndScalaScales)
{
    const Tuning standard = *Tuning::builtIn("guitar-standard").value;
    const Tuning sweetened = *Tuning::fromText("custom", "D2 A2 D3 G3 B3-2 E4").value;
    const Temperament just = *Temperament::builtIn("just").value;
    // A 12-note scale in cents, equal but for a pure major third.
    const Temperament scala = *temperamentFromScalaFile("! pure-third.scl\n"
                                                        "Equal with a pure third\n"
                                                        " 12\n"
                                                        "!\n"
                                                        "100.0\n200.0\n300.0\n5/4\n500.0\n"
                                                        "600.0\n700.0\n800.0\n900.0\n"
                                                        "1000.0\n1100.0\n2/1\n")
                                   .value;
    const double e2 = equalTemperedHz(40);
    const double a2 = equalTemperedHz(45);
    const double b3 = equalTemperedHz(59);
    struct Row {
        const char* what;
        InstrumentDefinition definition;
        double playedHz;
        Expected expected;
    };
    const Row rows[] = {
        {"A2 70 cents flat", {standard, {}}, raisedByCents(a2, -70.0), {"A2", 5, a2, -70.0}},
        {"240 cents above E2", {standard, {}}, raisedByCents(e2, 240.0), {"E2", 6, e2, 240.0}},
        {"260 cents above E2", {standard, {}}, raisedByCents(e2, 260.0), {"A2", 5, a2, -240.0}},
        {"capo 2: F#2 5 cents sharp",
         {*standard.withCapo(2).value, {}},
         raisedByCents(equalTemperedHz(42), 5.0),
         {"F#2", 6, equalTemperedHz(42), 5.0}},
        {"B3 tuned 2 cents flat", {sweetened, {}}, b3, {"B3", 2, raisedByCents(b3, -2.0), 2.0}},
        {"B3 in just on C, 2 cents flat: 15/8 less 2 cents",
         {sweetened, just},
         b3,
         {"B3", 2, raisedByCents(b3, -11.73 - 2.0), 13.73}},
        {"Scala scale, E4 on C",
         {std::nullopt, scala},
         equalTemperedHz(64),
         {"E4", 0, raisedByCents(equalTemperedHz(64), -13.69), 13.69}},
        {"Scala scale on A: C#4 is the key's third",
         {std::nullopt, *scala.onKey(9).value},
         equalTemperedHz(61),
         {"C#4", 0, raisedByCents(equalTemperedHz(61), -13.69), 13.69}},
    };
    for (const Row& row : rows) {
        TunerCore core = preciseCore();
        core.setInstrumentDefinition(row.definition);
        expectNamed(lastReading(core, row.playedHz), row.expected, row.what);
    }
}

}  // namespace
}  // namespace tuner
