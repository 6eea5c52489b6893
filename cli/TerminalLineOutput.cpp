/*
 * Draws the latest readout as a single terminal line that overwrites itself. write folds each
 * outcome into a view kept between calls, renders it as a needle line or a strum line, cuts it to
 * the terminal's width and flushes it; finish ends the line if one was drawn. Needle and meter
 * share one helper that rounds and clamps a position to a cell.
 */
#include "TerminalLineOutput.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

namespace cli {
namespace {

constexpr float kNeedleSpanCents = 100.0f;

long clampedCell(float position, int cells)
{
    if (!(position > 0.0f)) {  // NaN included
        return 0;
    }
    const long cell = std::lround(position);
    return cell < cells ? cell : cells - 1;
}

}  // namespace

std::string renderNeedle(bool needleShown, float deviationCents)
{
    std::string cells(kNeedleCells, '-');
    cells[kNeedleCells / 2] = '|';
    if (needleShown) {
        // Maps -50..+50 cents onto cells 0..20: 0 cents gives 50 * 20 / 100 = 10, the centre mark,
        // and +12 cents gives 12.4, so cell 12.
        const float position = (deviationCents + kNeedleSpanCents / 2.0f) *
                               static_cast<float>(kNeedleCells - 1) / kNeedleSpanCents;
        cells[static_cast<size_t>(clampedCell(position, kNeedleCells))] = '*';
    }
    return "[" + cells + "]";
}

std::string renderMeter(float meterValue)
{
    // The result is a number of filled cells, 0 to 10, not an index, so the limit is one above the
    // cell count: 0.74 fills 7 cells.
    const long filled = clampedCell(meterValue * kMeterCells, kMeterCells + 1);
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kMeterCells - filled), '.') + "]";
}

std::string renderTerminalLine(const TerminalView& view)
{
    char lines[64];
    std::snprintf(lines, sizeof lines, "%-11s %-12s", view.firstLine.c_str(),
                  view.secondLine.c_str());
    return std::string(lines) + "  " + renderNeedle(view.needleShown, view.deviationCents) +
           "  level " + renderMeter(view.meterValue);
}

bool TerminalLineOutput::write(const SessionOutcome& outcome)
{
    const tuner::ReadoutResult& readout = outcome.readout;
    view.meterValue = readout.meterValue;
    // A readout of kind Nothing updates the meter alone; the texts and needle of the last other
    // readout stay on the line.
    if (readout.kind != tuner::ReadoutKind::Nothing) {
        view.firstLine = readout.firstLine;
        view.secondLine = readout.secondLine;
        view.needleShown = readout.kind == tuner::ReadoutKind::Reading;
        view.deviationCents = readout.note.deviationCents;
    }
    if (namesAsInstrument && readout.kind == tuner::ReadoutKind::Reading) {
        const InstrumentReadingText text = instrumentReadingText(readout);
        view.firstLine = text.note;
        view.secondLine = text.deviation + "  " + text.frequency;
        view.deviationCents = instrumentDeviationCents(readout);
    }
    std::string line =
        strumStrings ? strumStrings->text(readout.strum) + "  level " + renderMeter(view.meterValue)
                     : renderTerminalLine(view);
    const int columns = terminalColumns();
    // A line as wide as the terminal would wrap, and '\r' would then go back
    // to the wrapped part only.
    if (columns > 1 && line.size() >= static_cast<size_t>(columns)) {
        line.resize(static_cast<size_t>(columns - 1));
    }
    std::fprintf(out, "\r%s\x1b[K", line.c_str());
    // The line carries no newline, so a line-buffered stream would hold it back without this
    // flush.
    std::fflush(out);
    drawn = true;
    return true;
}

void TerminalLineOutput::finish()
{
    if (drawn) {
        std::fputc('\n', out);
        std::fflush(out);
        // A second finish adds no further newline unless write has drawn again.
        drawn = false;
    }
}

int TerminalLineOutput::terminalColumns() const
{
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0) {
        // 0 stands for an unknown width, and write then leaves the line uncut.
        return 0;
    }
    return size.ws_col;
}

}  // namespace cli
