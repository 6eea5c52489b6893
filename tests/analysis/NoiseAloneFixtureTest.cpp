// The standard analysis on white noise alone, through the built tuner-cli:
// the committed fixture fixtures/noise-alone.flac (1 s of Gaussian noise at
// -46 dBFS RMS, made by scripts/accuracy-corpus --fixtures). Its peaks are
// well above the level gate, and the standard analysis has no test of
// periodicity: it names whichever autocorrelation peak the noise happens to
// make, a different note at every readout. This pins that behaviour down
// as it is, so that a change to it is seen (the precise analysis is meant
// to do better here).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/FixtureReadouts.hpp"

namespace {

using fixturetest::Readout;
using fixturetest::tuneFixture;

TEST(StandardAnalysisOnNoiseAlone, ShowsAWanderingNoteAtEveryReadout)
{
    const std::vector<Readout> readouts = tuneFixture("noise-alone.flac");
    ASSERT_EQ(readouts.size(), 10u) << "one readout per 100 ms of the 1 s file";

    std::set<std::string> notes;
    double lowestHz = 1e9;
    double highestHz = 0.0;
    for (const Readout& readout : readouts) {
        EXPECT_GT(readout.meter, 0.3) << "the noise is far above the level gate";
        ASSERT_EQ(readout.kind, "reading") << "noise is never 'No Signal' nor 'No Peaks'";
        notes.insert(readout.note);
        lowestHz = std::min(lowestHz, readout.frequencyHz);
        highestHz = std::max(highestHz, readout.frequencyHz);
    }
    EXPECT_GE(notes.size(), 8u) << "a different note nearly every readout";
    EXPECT_GT(highestHz / lowestHz, 8.0) << "readings scattered over more than three octaves";
}

}  // namespace
