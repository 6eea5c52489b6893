#include "Options.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace cli {
namespace {

// A whole decimal integer within [minimum, maximum]; nothing else accepted
// (no sign but '-' for the range check, no spaces, no trailing characters).
bool parseInteger(const std::string& text, long minimum, long maximum, int& value)
{
    if (text.empty() || text.size() > 12) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit && !(i == 0 && text[i] == '-' && text.size() > 1)) {
            return false;
        }
    }
    errno = 0;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

ParseResult usageError(std::string message)
{
    ParseResult result;
    result.outcome = ParseOutcome::UsageError;
    result.error = std::move(message);
    return result;
}

}  // namespace

std::string usageLine()
{
    return "Usage: tuner-cli [--json] [--channel N] [--idle-ms MS] FILE\n"
           "       tuner-cli [--json] [--idle-ms MS] --device NAME\n"
           "       tuner-cli --list-devices";
}

std::string helpText()
{
    return usageLine() +
           "\n"
           "Shows what the Tonewise tuner would display for an audio file or for live\n"
           "input from a capture device: the note, its octave, the deviation in\n"
           "hundredths of a semitone and the frequency.\n"
           "\n"
           "FILE is any file libsndfile reads (WAV, FLAC, OGG, AIFF...), analysed at\n"
           "its own sample rate. The channels are mixed to mono (their mean) unless\n"
           "--channel picks one.\n"
           "\n"
           "Options:\n"
           "  --json          one JSON object per line for every status and reading\n"
           "                  (time, kind, firstLine, secondLine, meter; readings add\n"
           "                  frequencyHz, note, octave, deviation and needle)\n"
           "  --channel N     analyse channel N of FILE only, counted from 1\n"
           "  --idle-ms MS    milliseconds of audio between two readouts, 1 to 3600000\n"
           "                  (default 100, the editor's timer)\n"
           "  --device NAME   tune live from an ALSA capture device until Ctrl-C (or\n"
           "                  SIGTERM) instead of reading a file; NAME is the device's\n"
           "                  PCM name or its description, as --list-devices shows them\n"
           "  --list-devices  list the capture devices that record 16-bit stereo at\n"
           "                  44100 Hz (those tunerhost offers), sorted by description,\n"
           "                  one per line: description<TAB>PCM name\n"
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "The file is fed like live input: blocks of 1024 frames, the readout once\n"
           "per MS milliseconds of audio. The readout at time T sees every block that\n"
           "ends at or before T and none after it; a short last block ends the file,\n"
           "and no readout runs after the end of the file.\n"
           "\n"
           "A device records 16-bit stereo at 44100 Hz in blocks of 1024 frames, mixed\n"
           "to mono as tunerhost does: (left + right) / 32767, the sum not halved.\n"
           "Times are seconds of the audio analysed; blocks the analysis could not keep\n"
           "up with are dropped, left out of the times and counted on stderr at the end.\n"
           "\n"
           "Output: without --json, one line each time the display changes:\n"
           "  seconds<TAB>first line<TAB>second line   e.g. 2.300\tF=439.9Hz\tA  (4) -0%\n"
           "Live from a device with stdout on a terminal, one line is redrawn instead:\n"
           "the two lines, a needle from -50 to +50 hundredths with '*' at the\n"
           "deviation, and the input level meter.\n"
           "Results go to stdout, messages to stderr; on a terminal, long files show\n"
           "their progress on stderr.\n"
           "\n"
           "Exit status: 0 success (also a live run ended by Ctrl-C or SIGTERM), 1 an\n"
           "unreadable or unsupported file, or a device that cannot be opened, refuses\n"
           "the format or fails while recording, 2 bad usage.\n";
}

ParseResult parseOptions(int argc, const char* const* argv)
{
    ParseResult result;
    std::vector<std::string> files;
    bool optionsEnded = false;
    bool listDevices = false;
    bool otherOptionGiven = false;  // anything --list-devices cannot go with
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            result.outcome = ParseOutcome::ShowHelp;
            return result;
        }
        if (argument == "--version") {
            result.outcome = ParseOutcome::ShowVersion;
            return result;
        }
        if (argument == "--json") {
            result.options.json = true;
            otherOptionGiven = true;
            continue;
        }
        if (argument == "--list-devices") {
            listDevices = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string name = argument;
        std::optional<std::string> value;
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name != "--channel" && name != "--idle-ms" && name != "--device") {
            return usageError("Unknown option '" + argument + "'");
        }
        if (!value) {
            if (i + 1 >= argc) {
                return usageError("Option '" + name + "' needs a value");
            }
            value = argv[++i];
        }
        otherOptionGiven = true;
        int number = 0;
        if (name == "--device") {
            if (value->empty()) {
                return usageError("Invalid device '': give a PCM name or a description");
            }
            result.options.device = *value;
        } else if (name == "--channel") {
            if (!parseInteger(*value, 1, 1 << 20, number)) {
                return usageError("Invalid channel '" + *value + "': give a number from 1");
            }
            result.options.channel = number;
        } else {
            if (!parseInteger(*value, kMinIdleMs, kMaxIdleMs, number)) {
                return usageError("Invalid idle time '" + *value +
                                  "': give milliseconds from 1 to 3600000");
            }
            result.options.idleMs = number;
        }
    }
    if (listDevices) {
        if (otherOptionGiven || !files.empty()) {
            return usageError("Option '--list-devices' takes no other option or argument");
        }
        result.outcome = ParseOutcome::ListDevices;
        return result;
    }
    if (result.options.device) {
        if (!files.empty()) {
            return usageError("Unexpected argument '" + files[0] +
                              "': give either --device or a FILE");
        }
        if (result.options.channel) {
            return usageError("Option '--channel' is for files: a device is always mixed "
                              "from its two channels");
        }
        result.outcome = ParseOutcome::Run;
        return result;
    }
    if (files.empty()) {
        return usageError("Missing FILE argument");
    }
    if (files.size() > 1) {
        return usageError("Unexpected argument '" + files[1] + "': give one FILE");
    }
    result.options.file = files[0];
    result.outcome = ParseOutcome::Run;
    return result;
}

}  // namespace cli
