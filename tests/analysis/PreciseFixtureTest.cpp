// The precise analysis on the committed recordings of hard cases, through
// the built tuner-cli (fixtures/, made by scripts/accuracy-corpus
// --fixtures, truth in fixtures/truth.tsv: the first partial's frequency,
// measured from the partials' phases, gliding from truthStartHz at the
// start of the steady part to truthEndHz at its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/FixtureReadouts.hpp"

namespace {

using fixturetest::Readout;
using fixturetest::truthOf;

std::vector<Readout> tunePrecisely(const std::string& name, int readoutMs = 100)
{
    return fixturetest::tuneFixture(name, "precise", readoutMs);
}

// What each hard note must read as, besides its truth (truth.tsv).
struct NoteFixture {
    const char* file;
    const char* note;
    double cents;         // allowed distance from the truth
    double readingShare;  // of the steady readouts
};

TEST(PreciseAnalysisOnFixtures, ReadsEachHardNoteInItsOctaveCloseToItsTruth)
{
    for (const NoteFixture& f : {
             // The fundamental 26 dB under the second partial.
             NoteFixture{"steel-E2-weak-fundamental.flac", "E1", 5.0, 1.0},
             NoteFixture{"bass-B0.flac", "B0", 5.0, 1.0},
             NoteFixture{"electric-A2-snr10.flac", "A2", 5.0, 0.8},
         }) {
        SCOPED_TRACE(f.file);
        const fixturetest::Truth truth = truthOf(f.file);
        int steady = 0;
        int readings = 0;
        for (const Readout& r : tunePrecisely(f.file)) {
            if (r.seconds < truth.steadyStartS || r.seconds > truth.steadyEndS) {
                continue;
            }
            ++steady;
            if (r.kind != "reading") {
                continue;
            }
            ++readings;
            EXPECT_EQ(r.note, f.note) << "at " << r.seconds << " s";
            EXPECT_NEAR(1200.0 * std::log2(r.frequencyHz / truth.at(r.seconds)), 0.0, f.cents)
                << "at " << r.seconds << " s";
        }
        EXPECT_GE(steady, 6);
        EXPECT_GE(readings, f.readingShare * steady);
    }
}

// A nylon E2 in noise at 10 dB SNR: a second into the note its
// fundamental has faded so far against its second partial that a readout
// can take it for E3. Read at any cadence, the display comes back to E2
// within kLongestWrongOctaveS and shows it on nearly every steady readout.
TEST(PreciseAnalysisOnFixtures, ComesBackFromAWrongOctaveWithinAQuarterSecond)
{
    const fixturetest::Truth truth = truthOf("nylon-E2-snr10.flac");
    constexpr double kLongestWrongOctaveS = 0.25;
    for (int readoutMs : {50, 90, 99, 100, 101, 110}) {
        SCOPED_TRACE("a readout every " + std::to_string(readoutMs) + " ms");
        int steady = 0;
        int inOctave = 0;
        double wrongSince = -1.0;  // the first readout of the latest wrong octave, -1 for none
        double longestWrong = 0.0;
        for (const Readout& r : tunePrecisely("nylon-E2-snr10.flac", readoutMs)) {
            if (r.seconds < truth.steadyStartS || r.seconds > truth.steadyEndS) {
                continue;
            }
            ++steady;
            if (r.kind != "reading") {
                continue;
            }
            if (r.note != "E1") {
                wrongSince = wrongSince < 0.0 ? r.seconds : wrongSince;
                continue;
            }
            if (wrongSince >= 0.0) {
                longestWrong = std::max(longestWrong, r.seconds - wrongSince);
                wrongSince = -1.0;
            }
            ++inOctave;
            EXPECT_NEAR(1200.0 * std::log2(r.frequencyHz / truth.at(r.seconds)), 0.0, 10.0)
                << "at " << r.seconds << " s";
        }
        EXPECT_LT(wrongSince, 0.0)
            << "the note ends in the wrong octave, since " << wrongSince << " s";
        EXPECT_LE(longestWrong, kLongestWrongOctaveS);
        EXPECT_GE(steady, 18);
        EXPECT_GE(inOctave, 0.85 * steady);
    }
}

TEST(PreciseAnalysisOnFixtures, ShowsNoNoteOnNoiseAlone)
{
    const std::vector<Readout> readouts = tunePrecisely("noise-alone.flac");
    ASSERT_FALSE(readouts.empty());
    for (const Readout& r : readouts) {
        EXPECT_EQ(r.kind, "status") << "at " << r.seconds << " s: " << r.note;
    }
}

}  // namespace
