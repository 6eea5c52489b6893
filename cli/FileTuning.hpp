// tuner-cli's file mode: what the tuner shows for an audio file.
#pragma once

#include "Options.hpp"

namespace cli {

// FILE: reads options.file (or its options.channel) in blocks of the live
// system's size and prints the outcomes, text or JSON, with a progress line
// on stderr while the results share a terminal. Returns the exit status.
int analyseFile(const Options& options);

}  // namespace cli
