/*
 * Turns the command line into a ParseResult in two passes. parseOptions walks argv from left to
 * right, looks each option up in one table and collects what it says in an Arguments;
 * checkArguments then judges the combination, so the order of the options does not decide whether
 * they fit together. The first error ends the work and travels back as text inside the result, and
 * only reportUsageError prints. The usage and help texts are put together here too, from shared
 * text and pieces chosen per platform.
 */
#include "Options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ExitStatus.hpp"
#include "audio/CaptureFormat.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/StrumReading.hpp"

namespace cli {
namespace {

// Stands for an option apart from its spelling, so that -h and --help take the same path. A new
// kind needs a row in kOptionRules and a branch in takeFlag or takeValue: takeFlag treats a kind
// it does not name as a list request, and takeValue accepts one without storing it.
enum class OptionKind {
    Help,
    Version,
    Json,
    ListDevices,
    Channel,
    IdleMs,
    Device,
    Analysis,
    Reference,
    Tuning,
    Capo,
    Temperament,
    Key,
    ListTunings,
    ListTemperaments,
    Strum
};

// takesValue decides which of takeFlag and takeValue gets the option, and whether "=" may follow
// its name. Error messages print name, so the alias does not show up in them.
struct OptionRule {
    const char* name;
    const char* alias;  // a short form, or nullptr
    OptionKind kind;
    bool takesValue;  // "--name value" or "--name=value"
};

// The table is the same in every build: --device and --list-devices parse on Windows too, although
// the help there leaves them out.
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
    {"--tuning", nullptr, OptionKind::Tuning, true},
    {"--capo", nullptr, OptionKind::Capo, true},
    {"--temperament", nullptr, OptionKind::Temperament, true},
    {"--key", nullptr, OptionKind::Key, true},
    {"--strum", nullptr, OptionKind::Strum, false},
    {"--list-tunings", nullptr, OptionKind::ListTunings, false},
    {"--list-temperaments", nullptr, OptionKind::ListTemperaments, false},
};

// What the arguments say, one by one, before they are checked together.
struct Arguments {
    Options options;
    // Every argument that is not an option, in order. Having too many is judged in checkArguments,
    // which can then name the surplus one.
    std::vector<std::string> files;
    // The --list-... options given, in their order.
    std::vector<OptionKind> lists;
    bool otherOptionGiven = false;  // anything a --list-... option cannot go with
    // Tells a typed --analysis from the default name in options.analysis. Without it, "--tuning
    // ukulele" alone would be refused like "--analysis standard --tuning ukulele", instead of
    // switching to the precise analysis.
    bool analysisGiven = false;
};

// Searches the table by kind, for messages written after the parsing, when the typed text is gone.
// Each kind has a row, so the empty string is only a fallback.
const char* nameOf(OptionKind kind)
{
    for (const OptionRule& option : kOptionRules) {
        if (option.kind == kind) {
            return option.name;
        }
    }
    return "";
}

// Matches the whole name only: "--chan" is not taken for "--channel". The pointer leads into the
// constant table, so it stays valid; it is null for an unknown name.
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
    // Twelve characters are more than any accepted range needs. A 12-digit number can still
    // overflow where long has 32 bits, and the errno check below catches that.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A leading '-' passes so that "-5" fails on the range rather than on its form; "+5",
        // "1-2" and a lone "-" stop here.
        if (!digit && !(i == 0 && text[i] == '-' && text.size() > 1)) {
            return false;
        }
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    // No end pointer is needed: the loop has already refused everything but digits and the leading
    // minus.
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < minimum || parsed > maximum) {
        return false;
    }
    // The cast loses nothing as long as the caller's limits fit an int. On a refusal value keeps
    // what it held.
    value = static_cast<int>(parsed);
    return true;
}

// A decimal number as people write one: an optional sign, digits with an
// optional point (442, 442., .5, 442.5) and an optional exponent (4.4e2,
// 4.8E+2). Nothing else: no spaces, hexadecimal, inf or nan.
bool isDecimalNumber(const std::string& text)
{
    // The one read position, which both lambdas below capture by reference and move forward.
    size_t i = 0;
    const auto digits = [&]() {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        // The count, not the position, goes back, so that callers can tell "no digits here" from
        // "some digits".
        return i - start;
    };
    const auto sign = [&]() {
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
    };
    sign();
    // Digits on both sides of the point add up, so either side may be empty but not both: "442."
    // counts 3, ".5" counts 1, and "." counts 0 and is refused. Empty text counts 0 as well.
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
        // Once an 'e' is read, an exponent must follow: "4.4e2" passes, "4e" and "4e+" do not.
        if (digits() == 0) {
            return false;
        }
    }
    // Whatever is left over makes the text invalid: "442Hz" stops at position 3 of 5.
    return i == text.size();
}

// A decimal number whose value (as the nearest double) lies in the reference
// range, 400 to 480 inclusive: 480.0000001 is refused, not rounded into the
// range. value becomes the float nearest to it, which lies in the range too
// (both ends are floats), so clampReferencePitch leaves it as it is.
bool parseReference(const std::string& text, float& value)
{
    // strtod by itself would also take leading spaces, hexadecimal, inf and nan; takeValue rules
    // these out by calling isDecimalNumber first.
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The limits are checked on the double, before the cast: floats just under 480 lie about
    // 0.00003 apart, so a smaller excess could vanish in the narrowing. The finite check matters
    // for nan, which would pass both comparisons.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed) ||
        parsed < tuner::kLowestReferenceHz || parsed > tuner::kHighestReferenceHz) {
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

// The options in the result stay at their defaults, since nothing is to be run with them.
ParseResult usageError(std::string message)
{
    ParseResult result;
    result.outcome = ParseOutcome::UsageError;
    result.error = std::move(message);
    return result;
}

// Help and version pass no options and get the defaults; a run or a list hands over its own.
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
    } else if (kind == OptionKind::Strum) {
        arguments.options.strum = true;
        arguments.otherOptionGiven = true;
    } else {
        // What remains are the --list-... kinds, because parseOptions returns on help and version
        // before coming here. Repeats are kept, so "--list-tunings --list-tunings" leaves two
        // entries and is refused later. otherOptionGiven stays unset, or a list would rule itself
        // out.
        arguments.lists.push_back(kind);
    }
}

// An option's value, checked; the usage error it makes, if any.
std::optional<std::string> takeValue(OptionKind kind, const std::string& value,
                                     Arguments& arguments)
{
    // Set before the value is checked, which does no harm: a bad value ends the parsing anyway.
    // Options given twice simply overwrite, so the last value counts.
    arguments.otherOptionGiven = true;
    Options& options = arguments.options;
    int number = 0;
    switch (kind) {
    case OptionKind::Device:
        // Reached by "--device=" or by an empty quoted argument.
        if (value.empty()) {
            return "Invalid device '': give a PCM name or a description";
        }
        // Kept as typed. Whether it is a PCM name or a description is settled by chooseDevice when
        // the live run starts.
        options.device = value;
        return std::nullopt;
    case OptionKind::Channel:
        // The upper limit, 1048576, only bounds the number; the file is not opened here, so its
        // real channel count plays no part yet.
        if (!parseInteger(value, 1, 1 << 20, number)) {
            return "Invalid channel '" + value + "': give a number from 1";
        }
        options.channel = number;
        return std::nullopt;
    case OptionKind::IdleMs:
        if (!parseInteger(value, kMinIdleMs, kMaxIdleMs, number)) {
            // The message spells out the limits, as the help text does, so both need changing
            // along with kMinIdleMs or kMaxIdleMs.
            return "Invalid idle time '" + value + "': give milliseconds from 1 to 3600000";
        }
        options.idleMs = number;
        return std::nullopt;
    case OptionKind::Analysis:
        if (!tuner::isAnalysisName(value)) {
            return "Invalid analysis '" + value + "': give standard or precise";
        }
        options.analysis = value;
        arguments.analysisGiven = true;
        return std::nullopt;
    case OptionKind::Reference:
        // Form and range are checked apart to give each its own message: "abc" is not a number,
        // while "500" is one outside the range.
        if (!isDecimalNumber(value)) {
            return "Invalid reference '" + value +
                   "': not a number, give A4 in Hz such as 442 or 442.5";
        }
        if (!parseReference(value, options.referenceHz)) {
            return "Invalid reference '" + value + "': A4 must be from 400 to 480 Hz";
        }
        return std::nullopt;
    case OptionKind::Tuning:
        // Stored as text only. instrumentDefinitionOf makes sense of it in checkArguments, once
        // the capo, temperament and key that go with it have been read too.
        options.instrumentOptions.tuning = value;
        return std::nullopt;
    case OptionKind::Capo:
        if (!parseInteger(value, 0, tuner::kHighestCapoFret, number)) {
            return "Invalid capo '" + value + "': give a fret from 0 to " +
                   std::to_string(tuner::kHighestCapoFret);
        }
        options.instrumentOptions.capoFrets = number;
        return std::nullopt;
    case OptionKind::Temperament:
        options.instrumentOptions.temperament = value;
        return std::nullopt;
    case OptionKind::Key:
        // The name declared in the condition lives only in this if; a failed parse falls through
        // to the error below it.
        if (const tuner::ValueOrMessage<int> key = tuner::parsePitchClass(value)) {
            options.instrumentOptions.keyPitchClass = *key.value;
            return std::nullopt;
        }
        return "Invalid key '" + value + "': give a note from C to B, such as C, F# or Bb";
    // Only kinds whose rule has takesValue false could land here, and parseOptions does not send
    // those.
    default:
        return std::nullopt;
    }
}

// --strum with the rest: a usage error unless the analysis is the precise
// one and the tuning has strings, at most as many as a strum is read on.
std::optional<std::string> strumRefusal(const Arguments& arguments)
{
    const Options& options = arguments.options;
    // Looks at the analysis as typed, before the instrument options switch it to precise. That is
    // why the default must not count as a refusal: "--strum --tuning ukulele" passes.
    if (arguments.analysisGiven && !options.namesAsInstrument()) {
        return "Option '--strum' is for the precise analysis: leave out --analysis " +
               options.analysis;
    }
    // Asks only whether the option was given. "--tuning chromatic" gets through here and is caught
    // by strumTuningRefusal, once the name has been resolved.
    if (!options.instrumentOptions.tuning) {
        return std::string("Option '--strum' needs a --tuning: the chromatic tuner has no strings");
    }
    return std::nullopt;
}

// The half of the --strum check that needs the resolved tuning, since neither a tuning's name nor
// its quoted notes tell the string count before that.
std::optional<std::string> strumTuningRefusal(const tuner::InstrumentDefinition& instrument)
{
    if (!instrument.tuning) {
        return std::string(
            "Option '--strum' needs a tuning with strings: the chromatic tuner has none");
    }
    const size_t strings = instrument.tuning->strings().size();
    // The help text states this limit as the digit 7, so a new kMostStrumStrings means editing it
    // there as well. With 7, a tuning of eight notes is refused with "the tuning has 8".
    if (strings > static_cast<size_t>(tuner::kMostStrumStrings)) {
        return "Option '--strum' reads at most " + std::to_string(tuner::kMostStrumStrings) +
               " strings: the tuning has " + std::to_string(strings);
    }
    return std::nullopt;
}

// The validation step: what the options and arguments mean together.
ParseResult checkArguments(const Arguments& arguments)
{
    const std::vector<std::string>& files = arguments.files;
    // Lists come first because each is a request of its own: the checks below would ask for a FILE
    // that a list does not take.
    if (!arguments.lists.empty()) {
        // With several lists given, the message names the first.
        const OptionKind list = arguments.lists[0];
        if (arguments.otherOptionGiven || !files.empty() || arguments.lists.size() > 1) {
            return usageError("Option '" + std::string(nameOf(list)) +
                              "' takes no other option or argument");
        }
        // The last branch takes every other kind for ListTemperaments, so a fourth list option
        // needs its own test here. The options passed on are still the defaults, as anything that
        // changes them also sets otherOptionGiven.
        return resultOf(list == OptionKind::ListDevices   ? ParseOutcome::ListDevices
                        : list == OptionKind::ListTunings ? ParseOutcome::ListTunings
                                                          : ParseOutcome::ListTemperaments,
                        arguments.options);
    }
    Options options = arguments.options;
    // Runs before the instrument block so that "--strum --tuning ukulele --analysis standard" is
    // refused in the name of --strum, not of --tuning.
    if (options.strum) {
        if (const std::optional<std::string> refusal = strumRefusal(arguments)) {
            return usageError(*refusal);
        }
    }
    if (options.instrumentOptions.anyGiven()) {
        if (arguments.analysisGiven && !options.namesAsInstrument()) {
            return usageError("Option '" + std::string(options.instrumentOptions.firstGivenName()) +
                              "' is for the precise analysis: leave out --analysis " +
                              options.analysis);
        }
        // The instrument options imply this analysis, so the name is set even when --analysis was
        // left out.
        options.analysis = tuner::kPreciseAnalysisName;
        tuner::ValueOrMessage<tuner::InstrumentDefinition> instrument =
            instrumentDefinitionOf(options.instrumentOptions);
        // The message made while resolving the options becomes the usage error unchanged.
        if (!instrument) {
            return usageError(instrument.message);
        }
        // Without any instrument option this is skipped, and options.instrument keeps its default.
        options.instrument = std::move(*instrument.value);
    }
    // Has to follow the block above, which fills options.instrument; strumRefusal has already made
    // sure that a --tuning was given.
    if (options.strum) {
        if (const std::optional<std::string> refusal = strumTuningRefusal(options.instrument)) {
            return usageError(*refusal);
        }
    }
    // A device takes the place of FILE, so this branch returns before the checks that demand one,
    // and file stays as it was.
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
        // The first argument is taken as the FILE, so the second is the one reported.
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
// Each name defined in this branch has a twin under #else, which lets usageLine and helpText do
// without conditions. A piece added to one branch must be added to the other too, empty if it has
// nothing to say.
const char kWhatItShows[] =
    "Shows what the Tonewise tuner would display for a WAV file: the note, its\n"
    "octave, the deviation in hundredths of a semitone and the frequency.\n";
const char kFileParagraph[] =
    "FILE is a WAV file (integer PCM of 8 to 32 bits, or float), analysed at its\n"
    "own sample rate, 1000 to 768000 Hz; other formats are not read. The channels\n"
    "are mixed to mono (their mean) unless --channel picks one. This build reads\n"
    "files only: tunerhost.exe records from wave-in devices.\n";
const char kLiveOutput[] = "";
// The statuses are written as digits here and in the other branch, so they must be kept in step
// with the constants in ExitStatus.hpp.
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
// Starts with a line break and ends without one, because it is appended to the FILE line in
// usageLine, which adds the next break itself.
const char kLiveUsage[] =
    "\n"
    "       tuner-cli [--json] [--analysis NAME] [--reference HZ] [--idle-ms MS]\n"
    "                 [the instrument options] [--strum] --device NAME\n"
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
    "the two lines (with the precise analysis: note, deviation and frequency), a\n"
    "needle from -50 to +50 cents with '*' at the deviation, and the input level\n"
    "meter; with --strum, every string as the text lines below give them, and\n"
    "the meter.\n";
const char kExitStatus[] =
    "Exit status: 0 success (also a live run ended by Ctrl-C or SIGTERM), 1 an\n"
    "unreadable or unsupported file (one at a sample rate outside 1000 to\n"
    "768000 Hz too), or a device that cannot be opened, refuses the format or\n"
    "fails while recording, 2 bad usage, 3 a FILE with no audio to tune: no\n"
    "frames, or too few for any readout to show a status or a reading.\n";

// A function and not a constant, since the format's name is fetched from the audio code when the
// help is built.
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

// Ends with its own blank line, so that the build where this is empty does not show two in a row
// before "Output:".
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

// Ends without a line break; helpText and reportUsageError each add one.
std::string usageLine()
{
    // The conversion of kLiveUsage to std::string is what makes the joining work: two character
    // arrays cannot be added.
    return "Usage: tuner-cli [--json] [--analysis NAME] [--reference HZ] [--channel N]\n"
           "                 [--idle-ms MS] [--tuning NAME|NOTES [--capo N] [--strum]]\n"
           "                 [--temperament NAME|FILE] [--key NOTE] FILE" +
           std::string(kLiveUsage) +
           "\n"
           "       tuner-cli --list-tunings | --list-temperaments";
}

// Only the block size and the capture format come from constants. Other limits and defaults, such
// as 400 to 480 Hz, frets 0 to 7 or 100 ms, are typed into the text and must be changed by hand
// with the code.
std::string helpText()
{
    const std::string blockFrames = std::to_string(audio::kBlockFrames);
    // Begins with a std::string, so every literal after it is appended to a string.
    return usageLine() + "\n" + kWhatItShows + "\n" + kFileParagraph +
           "\n"
           "Options:\n"
           "  --json          one JSON object per line for every status and reading\n"
           "                  (time, analysis, reference, kind, firstLine, secondLine,\n"
           "                  meter; readings add frequencyHz, note, octave, deviation\n"
           "                  and needle; the precise analysis adds tuning, and to\n"
           "                  readings string, target and targetHz; --strum adds\n"
           "                  strings to every line)\n"
           "  --analysis NAME standard (the plug-in's, the default) or precise (the\n"
           "                  right octave and cent on low strings, B0 and up, no\n"
           "                  reading on noise; files of 8000 to 384000 Hz)\n"
           "  --reference HZ  the pitch of A4 that notes are named against: a decimal\n"
           "                  number from 400 to 480 inclusive, such as 442, 442.,\n"
           "                  442.5, +442 or 4.4e2 (default 440); 480.0000001 is\n"
           "                  refused, not rounded\n"
           "  --channel N     analyse channel N of FILE only, counted from 1\n"
           "  --idle-ms MS    milliseconds of audio between two readouts, 1 to 3600000\n"
           "                  (default 100, the editor's timer)\n"
           "  --tuning NAME|NOTES\n"
           "                  name readings by the strings of a tuning: a name that\n"
           "                  --list-tunings shows (guitar-standard, guitar-drop-d,\n"
           "                  bass-4, ukulele...), or the strings' notes in quotes as\n"
           "                  players write them, each with an optional offset in\n"
           "                  cents (\"D2 A2 D3 G3 B3-2 E4\": that B two cents flat);\n"
           "                  chromatic, the default, names the nearest note\n"
           "  --capo N        a capo at fret N, 0 to 7, on the tuning: every string N\n"
           "                  semitones higher\n"
           "  --temperament NAME|FILE\n"
           "                  equal (the default), just, pythagorean, meantone,\n"
           "                  werckmeister3, kirnberger3, vallotti or young, or a\n"
           "                  Scala file (.scl) of a 12-note scale, degree 0 on the key\n"
           "  --key NOTE      the temperament's key, C (the default) to B, such as F#\n"
           "                  or Bb\n"
           "  --strum         read every string of the tuning at once, as a strummed\n"
           "                  chord sounds them: a tuning of at most 7 strings, not\n"
           "                  with --analysis standard\n"
           "  --list-tunings  list the built-in tunings, one per line: name<TAB>strings\n"
           "  --list-temperaments\n"
           "                  list the built-in temperaments, one per line:\n"
           "                  name<TAB>description\n" +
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
           "\n"
           "The instrument options --tuning, --capo, --temperament and --key are the\n"
           "precise analysis's: they imply --analysis precise and are refused with\n"
           "--analysis standard. A note is named in its temperament on the key,\n"
           "against the reference (which names A4 in equal temperament); in a tuning,\n"
           "the nearest string in cents is named (a string 70 cents flat reads as that\n"
           "string at -70), and the deviation is from its target, offset included.\n"
           "\n" +
           liveParagraph() +
           "Output: without --json, one line each time the display changes:\n"
           "  seconds<TAB>first line<TAB>second line   e.g. 2.300\tF=439.9Hz\tA  (4) -0%\n"
           "With the precise analysis, a reading gives the note in scientific pitch\n"
           "notation (E2 is a guitar's low E) or, in a tuning, the target of the string\n"
           "read and its number as players count them (1 is the last one listed, a\n"
           "guitar's high E), the deviation from it in cents to a tenth, and the\n"
           "frequency; a status stays as above:\n"
           "  seconds<TAB>note<TAB>deviation<TAB>frequency\n"
           "  e.g. 2.300\tE2 string 6\t+1.3 cents\t82.47 Hz\n" +
           kLiveOutput +
           "In JSON, needle is the display's needle value: the hundredths above the\n"
           "semitone at or below the pitch, from 0 up to 100. A reading slightly flat\n"
           "wraps to just under 100, e.g. deviation -0.4 with needle 99.607.\n"
           "The JSON reference is the A4 that deviations are named against: HZ as the\n"
           "nearest 32-bit float, in the fewest decimals that give it back, so HZ of up\n"
           "to four decimals prints as given (441.06).\n"
           "With the precise analysis, every JSON line gives the tuning (its name,\n"
           "custom for notes given, chromatic for none), and a reading gives the\n"
           "string (its number, in a tuning only), the target (in scientific pitch\n"
           "notation) and targetHz (in the temperament, the string's offset and the\n"
           "capo included); its deviation is then from the target, with one decimal.\n"
           "note and octave stay the display's (octaves counted from A).\n"
           "\n"
           "With --strum, the text line after the time gives every string of the\n"
           "tuning in the order it lists them (a guitar's low E first): its target and\n"
           "its deviation in cents to a tenth, or -- when the string is not read:\n"
           "  e.g. 1.200\tE2  +1.3  A2  -0.4  D3    --  G3  +0.0  B3    --  E4  +2.1\n"
           "and every JSON line, status or reading, ends with strings: an array in\n"
           "that order, null for a string not read, else its target, frequencyHz (two\n"
           "decimals) and deviation from the target (one decimal), e.g.\n"
           "  \"strings\":[{\"target\":\"E2\",\"frequencyHz\":82.47,\"deviation\":1.3},null,...]\n"
           "The single note's fields stay as without --strum.\n"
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
        // Text shorter than two characters, "-" and the empty string included, counts as a file
        // argument. optionsEnded is tested first, so a second "--" is one too.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // Lets a file name begin with a dash, as in "-- -take.wav".
            optionsEnded = true;
            continue;
        }
        const size_t equals = argument.find('=');
        // "--reference=442" is looked up as "--reference". Without '=', equals is npos and substr
        // gives the whole argument.
        const OptionRule* option = findOption(argument.substr(0, equals));
        // A flag with a value, such as "--json=1", is reported as unknown, in full as typed.
        if (option == nullptr || (equals != std::string::npos && !option->takesValue)) {
            return usageError("Unknown option '" + argument + "'");
        }
        // Ends the parsing at once, so arguments after it are not looked at: "--help --bogus"
        // shows the help, while "--bogus --help" is an error.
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
        // The split is at the first '=', so "--device=a=b" gives "a=b". Otherwise the next
        // argument is the value whatever it looks like, which lets "--capo -1" reach the range
        // check; ++i keeps the loop from reading it again as a file.
        const std::string value =
            equals != std::string::npos ? argument.substr(equals + 1) : std::string(argv[++i]);
        if (const std::optional<std::string> error = takeValue(option->kind, value, arguments)) {
            return usageError(*error);
        }
    }
    // Only now is the whole line known, which the checks of options against each other depend on.
    return checkArguments(arguments);
}

// Prints the message first and the usage after it, and returns the status for the caller to exit
// with.
int reportUsageError(const std::string& message)
{
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), usageLine().c_str());
    return kExitUsage;
}

}  // namespace cli
