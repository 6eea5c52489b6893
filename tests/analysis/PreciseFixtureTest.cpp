// The precise analysis on the committed recordings of hard cases, through
// the built tuner-cli (fixtures/, made by scripts/accuracy-corpus
// --fixtures, truth in fixtures/truth.tsv: the first partial's frequency,
// measured from the partials' phases, gliding from truthStartHz at the
// start of the steady part to truthEndHz at its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

struct Readout {
    double seconds = 0.0;
    std::string kind;
    std::string note;  // name and octave, e.g. "E1"
    double frequencyHz = 0.0;
};

// The text of "key"'s value in one line of tuner-cli's JSON (a number, or a
// string without its quotes).
std::string field(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\":";
    size_t start = line.find(marker);
    if (start == std::string::npos) {
        return "";
    }
    start += marker.size();
    if (line[start] == '"') {
        return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    }
    return line.substr(start, line.find_first_of(",}", start) - start);
}

// What tuner-cli shows of the fixture name, a readout every readoutMs of
// audio.
std::vector<Readout> tunePrecisely(const std::string& name, int readoutMs = 100)
{
    testsupport::TempDir dir;
    testsupport::ChildProcess cli({TUNER_CLI_PATH, "--json", "--analysis", "precise", "--idle-ms",
                                   std::to_string(readoutMs), ANALYSIS_FIXTURES_DIR "/" + name},
                                  {}, dir.file("out"), dir.file("err"));
    int status = -1;
    EXPECT_TRUE(cli.Wait(std::chrono::seconds(30), status));
    EXPECT_EQ(status, 0) << testsupport::ReadFile(dir.file("err"));
    std::vector<Readout> readouts;
    std::istringstream lines(testsupport::ReadFile(dir.file("out")));
    for (std::string line; std::getline(lines, line);) {
        Readout readout;
        readout.seconds = std::stod(field(line, "time"));
        readout.kind = field(line, "kind");
        readout.note = field(line, "note") + field(line, "octave");
        if (readout.kind == "reading") {
            readout.frequencyHz = std::stod(field(line, "frequencyHz"));
        }
        readouts.push_back(readout);
    }
    return readouts;
}

struct NoteFixture {
    const char* file;
    const char* note;
    double truthStartHz;
    double truthEndHz;
    double steadyStartS;
    double steadyEndS;
    double cents;         // allowed distance from the truth
    double readingShare;  // of the steady readouts
};

TEST(PreciseAnalysisOnFixtures, ReadsEachHardNoteInItsOctaveCloseToItsTruth)
{
    for (const NoteFixture& f : {
             // The fundamental 26 dB under the second partial.
             NoteFixture{"steel-E2-weak-fundamental.flac", "E1", 82.327, 82.230, 0.35, 1.5, 5.0,
                         1.0},
             NoteFixture{"bass-B0.flac", "B0", 30.977, 30.902, 0.35, 1.5, 5.0, 1.0},
             NoteFixture{"electric-A2-snr10.flac", "A2", 110.046, 109.944, 0.35, 1.0, 5.0, 0.8},
         }) {
        SCOPED_TRACE(f.file);
        int steady = 0;
        int readings = 0;
        for (const Readout& r : tunePrecisely(f.file)) {
            if (r.seconds < f.steadyStartS || r.seconds > f.steadyEndS) {
                continue;
            }
            ++steady;
            if (r.kind != "reading") {
                continue;
            }
            ++readings;
            const double along = (r.seconds - f.steadyStartS) / (f.steadyEndS - f.steadyStartS);
            const double truthHz = f.truthStartHz * std::pow(f.truthEndHz / f.truthStartHz, along);
            EXPECT_EQ(r.note, f.note) << "at " << r.seconds << " s";
            EXPECT_NEAR(1200.0 * std::log2(r.frequencyHz / truthHz), 0.0, f.cents)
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
    constexpr double kTruthStartHz = 82.461;
    constexpr double kTruthEndHz = 82.260;
    constexpr double kSteadyStartS = 0.35;
    constexpr double kSteadyEndS = 2.372;
    constexpr double kLongestWrongOctaveS = 0.25;
    for (int readoutMs : {50, 90, 99, 100, 101, 110}) {
        SCOPED_TRACE("a readout every " + std::to_string(readoutMs) + " ms");
        int steady = 0;
        int inOctave = 0;
        double wrongSince = -1.0;  // the first readout of the latest wrong octave, -1 for none
        double longestWrong = 0.0;
        for (const Readout& r : tunePrecisely("nylon-E2-snr10.flac", readoutMs)) {
            if (r.seconds < kSteadyStartS || r.seconds > kSteadyEndS) {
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
            const double along = (r.seconds - kSteadyStartS) / (kSteadyEndS - kSteadyStartS);
            const double truthHz = kTruthStartHz * std::pow(kTruthEndHz / kTruthStartHz, along);
            EXPECT_NEAR(1200.0 * std::log2(r.frequencyHz / truthHz), 0.0, 10.0)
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
