// The committed fixtures (tests/analysis/fixtures) as the tests read them:
// what the built tuner-cli shows of one, and its truth from truth.tsv, the
// table scripts/accuracy-corpus --fixtures writes beside the recordings.
// Needs TUNER_CLI_PATH and ANALYSIS_FIXTURES_DIR from the build.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace fixturetest {

struct Readout {
    double seconds = 0.0;
    std::string kind;  // "reading" or "status"
    std::string note;  // name and octave, e.g. "E1"
    double frequencyHz = 0.0;
    double meter = 0.0;
};

// The text of "key"'s value in one line of tuner-cli's JSON (a number, or a
// string without its quotes).
inline std::string field(const std::string& line, const std::string& key)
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

// What tuner-cli shows of the fixture name with the analysis, a readout
// every readoutMs of audio.
inline std::vector<Readout>
tuneFixture(const std::string& name, const std::string& analysis = "standard", int readoutMs = 100)
{
    testsupport::TempDir dir;
    testsupport::ChildProcess cli({TUNER_CLI_PATH, "--json", "--analysis", analysis, "--idle-ms",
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
        readout.meter = std::stod(field(line, "meter"));
        if (readout.kind == "reading") {
            readout.frequencyHz = std::stod(field(line, "frequencyHz"));
        }
        readouts.push_back(readout);
    }
    return readouts;
}

// A fixture's row of truth.tsv: its first partial's frequency gliding from
// truthStartHz at the start of the steady part to truthEndHz at its end.
struct Truth {
    double truthStartHz = 0.0;
    double truthEndHz = 0.0;
    double steadyStartS = 0.0;
    double steadyEndS = 0.0;

    // The truth at a time within the steady part.
    double at(double seconds) const
    {
        const double along = (seconds - steadyStartS) / (steadyEndS - steadyStartS);
        return truthStartHz * std::pow(truthEndHz / truthStartHz, along);
    }
};

// The truth of the fixture file, by the table's column names; a failure
// (and zeros) when the table has no such row.
inline Truth truthOf(const std::string& file)
{
    std::ifstream table(ANALYSIS_FIXTURES_DIR "/truth.tsv");
    std::vector<std::string> columns;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        if (cells.empty() || cells[0] != file)
            continue;
        auto value = [&](const char* name) {
            for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
                if (columns[i] == name)
                    return std::stod(cells[i]);
            }
            ADD_FAILURE() << "truth.tsv has no column " << name;
            return 0.0;
        };
        return Truth{value("truthStartHz"), value("truthEndHz"), value("steadyStartS"),
                     value("steadyEndS")};
    }
    ADD_FAILURE() << "truth.tsv has no row for " << file;
    return Truth{};
}

}  // namespace fixturetest
