// A percentage on stderr, redrawn in place with '\r', for long files read at
// a terminal. Silent unless stderr is a terminal and the length is known.
#pragma once

#include <cstdint>

namespace cli {

class ProgressLine {
public:
    // Shows progress when stderr is a terminal and totalFrames is at least
    // minimumFrames (a file long enough to be worth it).
    ProgressLine(int64_t totalFrames, int64_t minimumFrames);
    ~ProgressLine();

    void update(int64_t framesDone);
    // Erases the line (before other output to the same terminal, and at the end).
    void clear();

private:
    bool enabled = false;
    int64_t totalFrames = 0;
    int shownPercent = -1;
};

}  // namespace cli
