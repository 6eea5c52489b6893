// Live output on a terminal: one line, redrawn in place at every readout
// instead of scrolling, e.g.
//     F=439.9Hz   A  (4) -0%     [----------*----------]  level [#########.]
// the editor's two text lines, a text needle from -50 to +50 cents of a
// semitone with '*' at the deviation over the centre mark '|', and the input
// level meter. Where readings are named as the instrument tuner names them,
// a reading's lines are its note (or string), deviation and frequency:
//     E2 string 6  +1.3 cents  82.47 Hz  [----------*----------]  level [#######...]
// Reading strums, the line is every string (as StrumStrings writes them)
// and the level meter:
//     E2  +1.3  A2  -0.4  D3    --  G3  +0.0  B3    --  E4  +2.1  level [#######...]
// Each redraw is '\r', the line cut to the terminal's width, and
// clear-to-end-of-line; finish ends the line with a newline.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "OutputFormat.hpp"

namespace cli {

// What the one line shows.
struct TerminalView {
    std::string firstLine;
    std::string secondLine;
    bool needleShown = false;  // a reading: the needle carries its marker
    float deviationCents = 0.0f;
    float meterValue = 0.0f;  // 0..1
};

constexpr int kNeedleCells = 21;  // -50 ... 0 ... +50, 5 cents a cell
constexpr int kMeterCells = 10;

// "[----------|----------]" with '*' in the cell nearest the deviation
// (clamped to the ends) when a needle is shown.
std::string renderNeedle(bool needleShown, float deviationCents);
// "[#####.....]": the meter value in tenths, rounded.
std::string renderMeter(float meterValue);
// The whole line, without control characters.
std::string renderTerminalLine(const TerminalView& view);

class TerminalLineOutput : public OutputFormat {
public:
    // out must be a terminal (its width is asked at every redraw);
    // namesAsInstrument: readings as note, deviation and frequency;
    // strumStrings: the strings of the strum instead of the note.
    explicit TerminalLineOutput(std::FILE* out, bool namesAsInstrument = false,
                                std::optional<StrumStrings> strumStrings = std::nullopt)
        : out(out), namesAsInstrument(namesAsInstrument), strumStrings(std::move(strumStrings))
    {}
    bool write(const SessionOutcome& outcome) override;
    void finish() override;

private:
    int terminalColumns() const;

    std::FILE* out;
    const bool namesAsInstrument;
    const std::optional<StrumStrings> strumStrings;
    TerminalView view;
    bool drawn = false;
};

}  // namespace cli
