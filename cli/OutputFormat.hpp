// The two result formats of tuner-cli, written to a stdio stream.
//
// Text: one line each time the display would change, that is for each status
// or reading whose lines differ from those shown:
//     seconds<TAB>first line<TAB>second line
// or, where readings are named as the instrument tuner names them (the
// precise analysis), a reading as
//     seconds<TAB>note<TAB>deviation<TAB>frequency
//     2.300	E2 string 6	+1.3 cents	82.47 Hz
// (the note in scientific pitch notation, in a tuning the string's target
// and its number; the deviation from it to a tenth of a cent, +0.0 when it
// rounds to nothing on either side).
// JSON: one object per line for every status and reading, e.g.
//     {"time":2.300,"analysis":"standard","reference":440.0,"kind":"reading",
//      "firstLine":"F=439.9Hz","secondLine":"A  (4) -0%","meter":0.8996,
//      "frequencyHz":439.900,"note":"A","octave":4,"deviation":-0.4,
//      "needle":99.607}
// Times are the readout's audio time with three decimals; the deviation has
// one decimal, the meter four, frequency and needle three. The reference is
// the one the deviation is named against, in the fewest decimals (at least
// one) that give that float back: 440.0, 441.06. The needle is the
// display's: cents above the semitone at or below the pitch, so a reading
// slightly flat shows just under 100.
// Named as the instrument tuner does, every line adds "tuning" after the
// reference, and a reading adds "string" (in a tuning only), "target" and
// "targetHz" (three decimals); its "deviation" is then from the target
// (0.0, never -0.0, when it rounds to nothing):
//     ...,"reference":440.0,"tuning":"guitar-standard",...,"deviation":1.3,
//     "needle":1.300,"string":6,"target":"E2","targetHz":82.407}
// Reading strums (--strum), every line, status or reading, ends with
// "strings", every string of the tuning as StrumStrings writes it; the
// single-note fields stay as they are. The text output's line, after the
// time, is then every string instead of the status or reading:
//     1.200	E2  +1.3  A2  -0.4  D3    --  G3  +0.0  B3    --  E4  +2.1
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Options.hpp"
#include "StrumStrings.hpp"
#include "TunerSession.hpp"

namespace cli {

class OutputFormat {
public:
    virtual ~OutputFormat() = default;
    // Writes what the outcome shows; returns true when a line was written.
    virtual bool write(const SessionOutcome& outcome) = 0;
    // After the last outcome: leaves the output ready for what follows it.
    virtual void finish() {}
};

class TextOutput : public OutputFormat {
public:
    // namesAsInstrument: readings as note, deviation and frequency.
    // strumStrings: every line the strings of the strum instead.
    explicit TextOutput(std::FILE* out, bool namesAsInstrument = false,
                        std::optional<StrumStrings> strumStrings = std::nullopt)
        : out(out), namesAsInstrument(namesAsInstrument), strumStrings(std::move(strumStrings))
    {}
    bool write(const SessionOutcome& outcome) override;

private:
    std::FILE* out;
    const bool namesAsInstrument;
    const std::optional<StrumStrings> strumStrings;
    bool anythingShown = false;
    std::string shownLine;  // what follows the time
};

class JsonOutput : public OutputFormat {
public:
    // analysis and referenceHz: what every line says the session runs.
    // instrumentTuning: the tuning's name when readings are named as the
    // instrument tuner names them; none for the described tuner's lines.
    // strumStrings: every line adds the strings of the strum.
    JsonOutput(std::FILE* out, std::string analysis, float referenceHz,
               std::optional<std::string> instrumentTuning = std::nullopt,
               std::optional<StrumStrings> strumStrings = std::nullopt);
    bool write(const SessionOutcome& outcome) override;

private:
    std::FILE* out;
    const bool namesAsInstrument;
    const std::optional<StrumStrings> strumStrings;
    std::string sessionFields;  // ,"analysis":...,"reference":...[,"tuning":...]
};

// The text or JSON format options ask for, writing to out.
std::unique_ptr<OutputFormat> resultFormat(const Options& options, std::FILE* out);
// The strings a session of options writes: those of its tuning with --strum.
std::optional<StrumStrings> strumStringsOf(const Options& options);

// A reading as the instrument tuner shows it, in three parts.
struct InstrumentReadingText {
    std::string note;       // "A4", or in a tuning "E2 string 6"
    std::string deviation;  // "+1.3 cents", "-0.4 cents"
    std::string frequency;  // "82.47 Hz"
};
InstrumentReadingText instrumentReadingText(const tuner::ReadoutResult& reading);
// The deviation the instrument tuner shows: from the string's target or
// the note in its temperament (the note's, when the reading was not named).
float instrumentDeviationCents(const tuner::ReadoutResult& reading);
// A deviation as shown, to a tenth of a cent; one that rounds to nothing
// is +0.0 whichever side it lies on, so that the shown value does not
// flip between -0.0 and +0.0 on a note in tune.
double shownTenthsOfCent(float deviationCents);

// "2.300" for 2300 ms.
std::string formatSeconds(int64_t timeMs);
// s as a JSON string literal, quotes included.
std::string jsonString(const std::string& s);
// A finite number with up to `decimals` decimals, or null.
std::string jsonNumber(double value, int decimals);
// A finite float in the fewest decimals, at least one, that read back as
// exactly that float (441.06f as 441.06, 440.0f as 440.0), or null.
std::string jsonFloat(float value);

}  // namespace cli
