/*
 * Makes a FIFO and starts a feeder process on it with a recording, looping on request. The FIFO is
 * made while the arguments for m_process are evaluated, so it exists before the feeder starts.
 */
#include "tests/support/FifoFeeder.hpp"

#include <sys/stat.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

FifoFeeder::FifoFeeder(const TempDir& dir, const std::string& fifoName,
                       const std::string& recording, bool loop)
    : m_fifo(dir.file(fifoName)),
      m_process(
          [&] {
              // mkfifo fails when the path exists, so a name serves once per directory.
              if (mkfifo(dir.file(fifoName).c_str(), 0600) != 0) {
                  throw std::runtime_error("Cannot make FIFO " + dir.file(fifoName));
              }
              std::vector<std::string> argv{TONEWISE_FIFO_FEEDER, dir.file(fifoName), recording};
              if (loop) {
                  argv.push_back("--loop");
              }
              return argv;
          }(),
          {}, "/dev/null", dir.file(fifoName + ".feeder-stderr"))
{}

}  // namespace testsupport
