// The command line of tuner-cli.
#pragma once

#include <optional>
#include <string>

namespace cli {

struct Options {
    std::string file;
    bool json = false;
    // As given on the command line: 1-based. Empty: mix all channels.
    std::optional<int> channel;
    int idleMs = 100;
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, UsageError };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::UsageError;
    Options options;
    std::string error; // UsageError only: one line, no period
};

constexpr int kMinIdleMs = 1;
constexpr int kMaxIdleMs = 3600000;

ParseResult parseOptions(int argc, const char* const* argv);

// The one-line synopsis and the full --help text.
std::string usageLine();
std::string helpText();

} // namespace cli
