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
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

struct Readout {
    std::string kind;
    std::string note;  // name and octave, e.g. "G#0"
    double frequencyHz = 0.0;
    double meter = 0.0;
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

std::vector<Readout> tuneFixture(const std::string& name)
{
    testsupport::TempDir dir;
    testsupport::ChildProcess cli({TUNER_CLI_PATH, "--json", ANALYSIS_FIXTURES_DIR "/" + name}, {},
                                  dir.file("out"), dir.file("err"));
    int status = -1;
    EXPECT_TRUE(cli.Wait(std::chrono::seconds(30), status));
    EXPECT_EQ(status, 0) << testsupport::ReadFile(dir.file("err"));
    std::vector<Readout> readouts;
    std::istringstream lines(testsupport::ReadFile(dir.file("out")));
    for (std::string line; std::getline(lines, line);) {
        Readout readout;
        readout.kind = field(line, "kind");
        readout.note = field(line, "note") + field(line, "octave");
        readout.meter = std::stod(field(line, "meter"));
        if (readout.kind == "reading") {
            readout.frequencyHz = std::stod(field(line, "frequencyHz"));
        }
        readouts.push_back(readout);
    }
    return readouts;
}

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
