// tuner-cli's exit statuses, as --help documents them.
#pragma once

namespace cli {

constexpr int kExitSuccess = 0;
// An unreadable or unsupported file; a device that cannot be opened, refuses
// the format or fails while recording; output that cannot be written.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace cli
