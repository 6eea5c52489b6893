// The command line of tuner-cli.
#pragma once

#include <optional>
#include <string>

#include "InstrumentOptions.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/Instrument.hpp"

namespace cli {

struct Options {
    std::string file;
    // --device: the ALSA capture device to tune from instead of a file, as
    // its PCM name or its description as --list-devices shows it.
    std::optional<std::string> device;
    bool json = false;
    // As given on the command line: 1-based. Empty: mix all channels.
    std::optional<int> channel;
    int idleMs = tuner::kReadoutIntervalMs;
    // --analysis: a name tuner::isAnalysisName accepts.
    std::string analysis = tuner::kStandardAnalysisName;
    // --reference: A4 in Hz, 400 to 480: the float nearest to the number
    // given, the value the analysis names against and --json prints.
    float referenceHz = tuner::kDefaultReferenceHz;
    // --tuning, --capo, --temperament and --key as given (any of them
    // implies the precise analysis), and the instrument they define, which
    // the session's core names readings against: chromatic in equal
    // temperament on C when none is given.
    InstrumentOptions instrumentOptions;
    tuner::InstrumentDefinition instrument;
    // --strum: every string of the tuning read at once, beside the single
    // note; only with a tuning of at most tuner::kMostStrumStrings strings.
    bool strum = false;

    // Whether results name readings as the instrument tuner does (the
    // precise analysis's: note, string, target, deviation to a tenth); the
    // standard analysis's results keep the described tuner's lines.
    bool namesAsInstrument() const { return analysis == tuner::kPreciseAnalysisName; }
};

enum class ParseOutcome {
    Run,
    ListDevices,
    ListTunings,
    ListTemperaments,
    ShowHelp,
    ShowVersion,
    UsageError
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::UsageError;
    Options options;
    std::string error;  // UsageError only: one line, no period
};

constexpr int kMinIdleMs = 1;
constexpr int kMaxIdleMs = 3600000;

ParseResult parseOptions(int argc, const char* const* argv);

// The synopsis (one line per way of running) and the full --help text.
std::string usageLine();
std::string helpText();

// Prints message and the synopsis on stderr; returns the exit status of bad
// usage.
int reportUsageError(const std::string& message);

}  // namespace cli
