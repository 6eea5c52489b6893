// A FIFO that an ALSA "file" capture device reads like a sound card:
// tonewise-fifo-feeder (FifoFeederProgram.cpp) writes a recording into it at
// real-time pace for as long as the object lives.
#pragma once

#include <string>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"

namespace testsupport {

class FifoFeeder {
public:
    // Makes the FIFO fifoName in dir and starts feeding it recording (raw
    // S16_LE stereo), over and over when loop is set.
    FifoFeeder(const TempDir& dir, const std::string& fifoName, const std::string& recording,
               bool loop);
    const std::string& fifo() const { return m_fifo; }

private:
    std::string m_fifo;
    ChildProcess m_process;
};

}  // namespace testsupport
