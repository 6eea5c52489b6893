/*
 * Resolves the instrument options into one InstrumentDefinition and prints the lists of names they
 * accept. Each option's text goes through a helper that answers a value or a one-line message, and
 * instrumentDefinitionOf stops at the first refusal. It works in a fixed order: the tuning, then
 * the capo that changes it, then the temperament, then the key that is applied to that
 * temperament. Nothing is kept between calls, but resolving a temperament may open and read a
 * file.
 */
#include "InstrumentOptions.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/ScalaScale.hpp"

namespace cli {
namespace {

using tuner::refusedValue;
using tuner::Temperament;
using tuner::Tuning;
using tuner::ValueOrMessage;

// The name results give a tuning of notes from the command line.
constexpr char kCustomTuningName[] = "custom";

// Points at string literals, so the table needs no allocation and its entries stay valid for the
// whole run.
struct TemperamentDescription {
    const char* name;
    const char* description;
};

// The rows appear in this order in temperamentList, which reads names from here and not from the
// model.
constexpr TemperamentDescription kTemperamentDescriptions[] = {
    {"equal", "Equal temperament: twelve equal semitones"},
    {"just", "Just intonation, 5-limit: pure fifths and major thirds"},
    {"pythagorean", "Pythagorean: pure fifths from Eb to G#"},
    {"meantone", "Quarter-comma meantone: pure major thirds, fifths from Eb to G#"},
    {"werckmeister3", "Werckmeister III: four fifths narrowed by 1/4 Pythagorean comma"},
    {"kirnberger3", "Kirnberger III: four fifths narrowed by 1/4 syntonic comma"},
    {"vallotti", "Vallotti: six fifths F to B narrowed by 1/6 Pythagorean comma"},
    {"young", "Young's second (1799): six fifths C to F# narrowed by 1/6 Pythagorean comma"},
};
// Compares counts only: a new built-in stops the build until it has a row, but a misspelt or
// swapped name still compiles.
static_assert(std::size(kTemperamentDescriptions) == tuner::kBuiltInTemperamentCount,
              "every built-in temperament is described");

// A message of the model ("Note \"H2\" does not ...") after a colon of ours.
std::string continued(std::string message)
{
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

std::string builtInTemperamentNames()
{
    std::string names;
    for (const std::string_view name : Temperament::builtInTemperamentNames())
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// Only spaces and tabs separate words here, and empty text counts as no word.
bool isOneWord(const std::string& text)
{
    return !text.empty() && text.find_first_of(" \t") == std::string::npos;
}

// --tuning: "chromatic" (none), a built-in name, or notes.
ValueOrMessage<std::optional<Tuning>> tuningOf(const std::string& value)
{
    using Result = std::optional<Tuning>;
    // Success with an empty optional means chromatic, which callers must keep apart from a
    // refusal: the outer result tells whether the value was accepted, the inner one whether there
    // are strings.
    if (tuner::tuningChoiceIndex(value) == tuner::kChromaticTuningIndex)
        return tuner::acceptedValue(Result());
    if (ValueOrMessage<Tuning> builtIn = Tuning::builtIn(value))
        return tuner::acceptedValue(Result(std::move(*builtIn.value)));
    ValueOrMessage<Tuning> custom = Tuning::fromText(kCustomTuningName, value);
    if (custom)
        return tuner::acceptedValue(Result(std::move(*custom.value)));
    // One word that does not even start with a note was meant as a name.
    if (isOneWord(value) && !tuner::parsePitchNotationPrefix(value))
        return refusedValue<Result>("Unknown tuning '" + value +
                                    "': give a name --list-tunings shows, or notes such as "
                                    "\"D2 A2 D3 G3 B3-2 E4\"");
    // Reached by several words, or by one that starts with a note. "H2 A2" contains a space, so it
    // gets the reason fromText gave instead of the advice about names.
    return refusedValue<Result>("Invalid tuning '" + value + "': " + continued(custom.message));
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The strict comparison requires something before the ending, so ".scl" alone does not match.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A --temperament that is no built-in name is taken for a file when it
// looks like one or names one.
bool looksLikeAFile(const std::string& value)
{
    // The spelling is tested before the disk, so a mistyped "scales/x" or "x.scl" is later refused
    // with the reason it cannot be read, not as an unknown temperament.
    if (value.find('/') != std::string::npos || endsWith(value, ".scl"))
        return true;
    std::FILE* file = std::fopen(value.c_str(), "rb");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

// The whole file, or the system's reason why not (a directory included).
ValueOrMessage<std::string> fileText(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return refusedValue<std::string>(std::strerror(errno));
    std::string text;
    char chunk[4096];
    size_t count = 0;
    // Only count bytes are valid after each read: a 5000-byte file arrives as 4096 and then 904.
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(file);
    if (failed)
        return refusedValue<std::string>(std::strerror(error));
    return tuner::acceptedValue(std::move(text));
}

ValueOrMessage<Temperament> scalaFileTemperament(const std::string& path)
{
    const ValueOrMessage<std::string> text = fileText(path);
    if (!text)
        return refusedValue<Temperament>("Cannot read Scala file '" + path +
                                         "': " + continued(text.message));
    ValueOrMessage<Temperament> temperament = tuner::temperamentFromScalaFile(*text.value);
    if (!temperament)
        return refusedValue<Temperament>("Invalid Scala file '" + path +
                                         "': " + continued(temperament.message));
    return temperament;
}

// --temperament: a built-in name or a Scala file, on C.
ValueOrMessage<Temperament> temperamentOf(const std::string& value)
{
    // Built-in names win over files: a file called "young" in the current directory is reached as
    // "./young".
    if (tuner::temperamentChoiceIndex(value) >= 0)
        return Temperament::builtIn(value);
    if (looksLikeAFile(value))
        return scalaFileTemperament(value);
    return refusedValue<Temperament>("Unknown temperament '" + value + "': give one of " +
                                     builtInTemperamentNames() + ", or a Scala file (.scl)");
}

}  // namespace

const char* InstrumentOptions::firstGivenName() const
{
    // Answers "--key" even when no option is given, so check anyGiven first.
    return tuning ? "--tuning" : capoFrets ? "--capo" : temperament ? "--temperament" : "--key";
}

ValueOrMessage<tuner::InstrumentDefinition> instrumentDefinitionOf(const InstrumentOptions& options)
{
    using Definition = tuner::InstrumentDefinition;
    Definition definition;
    if (options.tuning) {
        ValueOrMessage<std::optional<Tuning>> tuning = tuningOf(*options.tuning);
        if (!tuning)
            return refusedValue<Definition>(tuning.message);
        definition.tuning = std::move(*tuning.value);
    }
    if (options.capoFrets) {
        // Tests for a tuning, not for the option, so "--tuning chromatic" with a capo is refused
        // too, as is "--capo 0" without strings.
        if (!definition.tuning)
            return refusedValue<Definition>(
                "Option '--capo' needs a --tuning: the chromatic tuner has no strings");
        ValueOrMessage<Tuning> capoed = definition.tuning->withCapo(*options.capoFrets);
        if (!capoed)
            return refusedValue<Definition>(capoed.message);
        definition.tuning = std::move(*capoed.value);
    }
    if (options.temperament) {
        ValueOrMessage<Temperament> temperament = temperamentOf(*options.temperament);
        if (!temperament)
            return refusedValue<Definition>(temperament.message);
        definition.temperament = std::move(*temperament.value);
    }
    // Runs even without --temperament or --key: the definition's default temperament is then put
    // on pitch class 0, and --key alone moves that default.
    ValueOrMessage<Temperament> onKey =
        definition.temperament.onKey(options.keyPitchClass.value_or(0));
    if (!onKey)
        return refusedValue<Definition>(onKey.message);
    definition.temperament = std::move(*onKey.value);
    return tuner::acceptedValue(std::move(definition));
}

std::string tuningNameOf(const tuner::InstrumentDefinition& definition)
{
    return definition.tuning ? definition.tuning->name()
                             : std::string(tuner::tuningChoiceName(tuner::kChromaticTuningIndex));
}

std::string tuningList()
{
    std::string list;
    for (const std::string_view name : Tuning::builtInTuningNames())
        list += std::string(name) + "\t" + std::string(Tuning::builtInTuningText(name)) + "\n";
    return list;
}

std::string temperamentList()
{
    std::string list;
    for (const TemperamentDescription& temperament : kTemperamentDescriptions)
        list += std::string(temperament.name) + "\t" + temperament.description + "\n";
    return list;
}

}  // namespace cli
