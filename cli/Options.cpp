#include "Options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ExitStatus.hpp"
#include "audio/CaptureFormat.hpp"

namespace cli {
namespace {

enum class OptionKind {
    Help,
    Version,
    Json,
    ListDevices,
    Channel,
    IdleMs,
    Device,
    Analysis,
    Reference
};

struct OptionRule {
    const char* name;
    const char* alias;  // a short form, or nullptr
    OptionKind kind;
    bool takesValue;  // "--name value" or "--name=value"
};

constexpr OptionRule kOptionRules[] = {
    {"--help", "-h", OptionKind::Help, false},
    {"--version", nullptr, OptionKind::Version, false},
    {"--json", nullptr, OptionKind::Json, false},
    {"--list-devices", nullptr, OptionKind::ListDevices, false},
    {"--channel", nullptr, OptionKind::Channel, true},
    {"--idle-ms", nullptr, OptionKind::IdleMs, true},
    {"--device", nullptr, OptionKind::Device, true},
    {"--analysis", nullptr, OptionKind::Analysis, true},
    {"--reference", nullptr, OptionKind::Reference, true},
};

// What the arguments say, one by one, before they are checked together.
struct Arguments {
    Options options;
    std::vector<std::string> files;
    bool listDevices = false;
    bool otherOptionGiven = false;  // anything --list-devices cannot go with
};

const OptionRule* findOption(const std::string& name)
{
    for (const OptionRule& option : kOptionRules) {
        if (name == option.name || (option.alias != nullptr && name == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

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

// A decimal number as people write one: an optional sign, digits with an
// optional point (442, 442., .5, 442.5) and an optional exponent (4.4e2,
// 4.8E+2). Nothing else: no spaces, hexadecimal, inf or nan.
bool isDecimalNumber(const std::string& text)
{
    size_t i = 0;
    const auto digits = [&]() {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    const auto sign = [&]() {
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
    };
    sign();
    size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        sign();
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// A decimal number whose value (as the nearest double) lies in the reference
// range, 400 to 480 inclusive: 480.0000001 is refused, not rounded into the
// range. value becomes the float nearest to it, which lies in the range too
// (both ends are floats), so clampReferencePitch leaves it as it is.
bool parseReference(const std::string& text, float& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed) ||
        parsed < tuner::kLowestReferenceHz || parsed > tuner::kHighestReferenceHz) {
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

ParseResult usageError(std::string message)
{
    ParseResult result;
    result.outcome = ParseOutcome::UsageError;
    result.error = std::move(message);
    return result;
}

ParseResult resultOf(ParseOutcome outcome, Options options = Options())
{
    ParseResult result;
    result.outcome = outcome;
    result.options = std::move(options);
    return result;
}

// An option without a value.
void takeFlag(OptionKind kind, Arguments& arguments)
{
    if (kind == OptionKind::Json) {
        arguments.options.json = true;
        arguments.otherOptionGiven = true;
    } else if (kind == OptionKind::ListDevices) {
        arguments.listDevices = true;
    }
}

// An option's value, checked; the usage error it makes, if any.
std::optional<std::string> takeValue(OptionKind kind, const std::string& value,
                                     Arguments& arguments)
{
    arguments.otherOptionGiven = true;
    Options& options = arguments.options;
    int number = 0;
    switch (kind) {
    case OptionKind::Device:
        if (value.empty()) {
            return "Invalid device '': give a PCM name or a description";
        }
        options.device = value;
        return std::nullopt;
    case OptionKind::Channel:
        if (!parseInteger(value, 1, 1 << 20, number)) {
            return "Invalid channel '" + value + "': give a number from 1";
        }
        options.channel = number;
        return std::nullopt;
    case OptionKind::IdleMs:
        if (!parseInteger(value, kMinIdleMs, kMaxIdleMs, number)) {
            return "Invalid idle time '" + value + "': give milliseconds from 1 to 3600000";
        }
        options.idleMs = number;
        return std::nullopt;
    case OptionKind::Analysis:
        if (!tuner::isAnalysisName(value)) {
            return "Invalid analysis '" + value + "': give standard or precise";
        }
        options.analysis = value;
        return std::nullopt;
    case OptionKind::Reference:
        if (!isDecimalNumber(value)) {
            return "Invalid reference '" + value +
                   "': not a number, give A4 in Hz such as 442 or 442.5";
        }
        if (!parseReference(value, options.referenceHz)) {
            return "Invalid reference '" + value + "': A4 must be from 400 to 480 Hz";
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The validation step: what the options and arguments mean together.
ParseResult checkArguments(const Arguments& arguments)
{
    const Options& options = arguments.options;
    const std::vector<std::string>& files = arguments.files;
    if (arguments.listDevices) {
        if (arguments.otherOptionGiven || !files.empty()) {
            return usageError("Option '--list-devices' takes no other option or argument");
        }
        return resultOf(ParseOutcome::ListDevices, options);
    }
    if (options.device) {
        if (!files.empty()) {
            return usageError("Unexpected argument '" + files[0] +
                              "': give either --device or a FILE");
        }
        if (options.channel) {
            return usageError("Option '--channel' is for files: a device is always mixed "
                              "from its two channels");
        }
        return resultOf(ParseOutcome::Run, options);
    }
    if (files.empty()) {
        return usageError("Missing FILE argument");
    }
    if (files.size() > 1) {
        return usageError("Unexpected argument '" + files[1] + "': give one FILE");
    }
    Options withFile = options;
    withFile.file = files[0];
    return resultOf(ParseOutcome::Run, withFile);
}

// What differs between the builds: tuner-cli on Linux reads any file
// libsndfile reads and also tunes live from ALSA capture devices;
// tuner-cli.exe reads WAV files only (tunerhost.exe records on Windows).
#if defined(_WIN32)
const char kLiveUsage[] = "";
const char kWhatItShows[] =
    "Shows what the Tonewise tuner would display for a WAV file: the note, its\n"
    "octave, the deviation in hundredths of a semitone and the frequency.\n";
const char kFileParagraph[] =
    "FILE is a WAV file (integer PCM of 8 to 32 bits, or float), analysed at its\n"
    "own sample rate, 1000 to 768000 Hz; other formats are not read. The channels\n"
    "are mixed to mono (their mean) unless --channel picks one. This build reads\n"
    "files only: tunerhost.exe records from wave-in devices.\n";
const char kLiveOutput[] = "";
const char kExitStatus[] =
    "Exit status: 0 success, 1 an unreadable or unsupported file (one at a sample\n"
    "rate outside 1000 to 768000 Hz too), 2 bad usage, 3 a FILE with no audio to\n"
    "tune: no frames, or too few for any readout to show a status or a reading.\n";

std::string liveOptions()
{
    return std::string();
}

std::string liveParagraph()
{
    return std::string();
}
#else
const char kLiveUsage[] =
    "\n"
    "       tuner-cli [--json] [--analysis NAME] [--reference HZ] [--idle-ms MS]\n"
    "                 --device NAME\n"
    "       tuner-cli --list-devices";
const char kWhatItShows[] =
    "Shows what the Tonewise tuner would display for an audio file or for live\n"
    "input from a capture device: the note, its octave, the deviation in\n"
    "hundredths of a semitone and the frequency.\n";
const char kFileParagraph[] =
    "FILE is any file libsndfile reads (WAV, FLAC, OGG, AIFF...), analysed at\n"
    "its own sample rate, 1000 to 768000 Hz. The channels are mixed to mono\n"
    "(their mean) unless --channel picks one.\n";
const char kLiveOutput[] =
    "Live from a device with stdout on a terminal, one line is redrawn instead:\n"
    "the two lines, a needle from -50 to +50 hundredths with '*' at the\n"
    "deviation, and the input level meter.\n";
const char kExitStatus[] =
    "Exit status: 0 success (also a live run ended by Ctrl-C or SIGTERM), 1 an\n"
    "unreadable or unsupported file (one at a sample rate outside 1000 to\n"
    "768000 Hz too), or a device that cannot be opened, refuses the format or\n"
    "fails while recording, 2 bad usage, 3 a FILE with no audio to tune: no\n"
    "frames, or too few for any readout to show a status or a reading.\n";

std::string liveOptions()
{
    return "  --device NAME   tune live from an ALSA capture device until Ctrl-C (or\n"
           "                  SIGTERM) instead of reading a file; NAME is the device's\n"
           "                  PCM name or its description, as --list-devices shows them\n"
           "  --list-devices  list the capture devices that tunerhost offers, those that\n"
           "                  record " +
           audio::CaptureFormatName() +
           ", sorted by description,\n"
           "                  one per line: description<TAB>PCM name\n";
}

std::string liveParagraph()
{
    return "A device records " + audio::CaptureFormatName() + " in blocks of " +
           std::to_string(audio::kBlockFrames) +
           " frames, mixed\n"
           "to mono as tunerhost does: (left + right) / 32767, the sum not halved.\n"
           "Times are seconds of the audio analysed; blocks the analysis could not keep\n"
           "up with are dropped, left out of the times and counted on stderr at the end.\n"
           "\n";
}
#endif

}  // namespace

std::string usageLine()
{
    return "Usage: tuner-cli [--json] [--analysis NAME] [--reference HZ] [--channel N]\n"
           "                 [--idle-ms MS] FILE" +
           std::string(kLiveUsage);
}

std::string helpText()
{
    const std::string blockFrames = std::to_string(audio::kBlockFrames);
    return usageLine() + "\n" + kWhatItShows + "\n" + kFileParagraph +
           "\n"
           "Options:\n"
           "  --json          one JSON object per line for every status and reading\n"
           "                  (time, analysis, reference, kind, firstLine, secondLine,\n"
           "                  meter; readings add frequencyHz, note, octave, deviation\n"
           "                  and needle)\n"
           "  --analysis NAME standard (the plug-in's, the default) or precise (the\n"
           "                  right octave and cent on low strings, B0 and up, no\n"
           "                  reading on noise; files of 8000 to 384000 Hz)\n"
           "  --reference HZ  the pitch of A4 that notes are named against: a decimal\n"
           "                  number from 400 to 480 inclusive, such as 442, 442.,\n"
           "                  442.5, +442 or 4.4e2 (default 440); 480.0000001 is\n"
           "                  refused, not rounded\n"
           "  --channel N     analyse channel N of FILE only, counted from 1\n"
           "  --idle-ms MS    milliseconds of audio between two readouts, 1 to 3600000\n"
           "                  (default 100, the editor's timer)\n" +
           liveOptions() +
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "The file is fed like live input: blocks of " +
           blockFrames +
           " frames, the readout once\n"
           "per MS milliseconds of audio. The readout at time T sees every block that\n"
           "ends at or before T and none after it; a short last block ends the file,\n"
           "and no readout runs after the end of the file.\n"
           "\n" +
           liveParagraph() +
           "Output: without --json, one line each time the display changes:\n"
           "  seconds<TAB>first line<TAB>second line   e.g. 2.300\tF=439.9Hz\tA  (4) -0%\n" +
           kLiveOutput +
           "In JSON, needle is the display's needle value: the hundredths above the\n"
           "semitone at or below the pitch, from 0 up to 100. A reading slightly flat\n"
           "wraps to just under 100, e.g. deviation -0.4 with needle 99.607.\n"
           "The JSON reference is the A4 that deviations are named against: HZ as the\n"
           "nearest 32-bit float, in the fewest decimals that give it back, so HZ of up\n"
           "to four decimals prints as given (441.06).\n"
           "Results go to stdout, messages to stderr; on a terminal, long files show\n"
           "their progress on stderr.\n"
           "\n" +
           kExitStatus;
}

ParseResult parseOptions(int argc, const char* const* argv)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = argument.find('=');
        const OptionRule* option = findOption(argument.substr(0, equals));
        if (option == nullptr || (equals != std::string::npos && !option->takesValue)) {
            return usageError("Unknown option '" + argument + "'");
        }
        if (option->kind == OptionKind::Help || option->kind == OptionKind::Version) {
            return resultOf(option->kind == OptionKind::Help ? ParseOutcome::ShowHelp
                                                             : ParseOutcome::ShowVersion);
        }
        if (!option->takesValue) {
            takeFlag(option->kind, arguments);
            continue;
        }
        if (equals == std::string::npos && i + 1 >= argc) {
            return usageError("Option '" + std::string(option->name) + "' needs a value");
        }
        const std::string value =
            equals != std::string::npos ? argument.substr(equals + 1) : std::string(argv[++i]);
        if (const std::optional<std::string> error = takeValue(option->kind, value, arguments)) {
            return usageError(*error);
        }
    }
    return checkArguments(arguments);
}

int reportUsageError(const std::string& message)
{
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), usageLine().c_str());
    return kExitUsage;
}

}  // namespace cli
