/*
 * Draws a percentage on stderr and wipes it again; shownPercent holds what is on screen, with -1
 * for nothing.
 */
#include "ProgressLine.hpp"

#include <cstdio>
#include <unistd.h>

namespace cli {

// A total of zero or less disables the line, which also protects the division in update.
ProgressLine::ProgressLine(int64_t total, int64_t minimumFrames)
    : enabled(total > 0 && total >= minimumFrames && isatty(STDERR_FILENO) == 1), totalFrames(total)
{}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::update(int64_t framesDone)
{
    if (!enabled) {
        return;
    }
    const int64_t clamped = framesDone < totalFrames ? framesDone : totalFrames;
    const int percent = static_cast<int>(clamped * 100 / totalFrames);
    // Redraws only when the whole percentage changes, however often blocks arrive.
    if (percent == shownPercent) {
        return;
    }
    shownPercent = percent;
    std::fprintf(stderr, "\rAnalysing: %3d%%", percent);
    std::fflush(stderr);
}

void ProgressLine::clear()
{
    if (!enabled || shownPercent < 0) {
        return;
    }
    // Fifteen spaces cover "Analysing: 100%" exactly, so a longer text needs more.
    std::fputs("\r               \r", stderr);
    std::fflush(stderr);
    shownPercent = -1;
}

}  // namespace cli
