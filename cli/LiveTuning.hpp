// tuner-cli's live modes: listing the capture devices, and tuning from one of
// them until SIGINT or SIGTERM.
#pragma once

#include "Options.hpp"

namespace cli {

// --list-devices: the devices tunerhost's dialog offers, one per line,
// "description<TAB>PCM name", sorted as the dialog sorts them. Without any,
// nothing on stdout and a note on stderr. Returns the exit status.
int listCaptureDevices();

// --device: records from options.device through the capture that tunerhost
// uses too (audio/), mixes each block to mono as tunerhost does and runs the
// readout on this thread (the user-interface side) at the capture's rate,
// printing as for files, or one redrawn line when stdout is a terminal and
// JSON was not asked for. Ends on SIGINT or SIGTERM with status 0, on a
// device failure with 1.
int tuneLive(const Options& options);

}  // namespace cli
