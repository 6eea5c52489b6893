// tuner-cli's exit statuses, as --help documents them.
#pragma once

namespace cli {

constexpr int kExitSuccess = 0;
// An unreadable or unsupported file (also one at a sample rate outside
// 1000 to 768000 Hz); a device that cannot be opened, refuses
// the format or fails while recording; output that cannot be written.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// A file that ends before the tuner shows anything: no frames at all, or too
// few for a readout to show a status or a reading.
constexpr int kExitNoAudio = 3;

}  // namespace cli
