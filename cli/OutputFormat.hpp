// The two result formats of tuner-cli, written to a stdio stream.
//
// Text: one line each time the display would change, that is for each status
// or reading whose two lines differ from those shown:
//     seconds<TAB>first line<TAB>second line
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
#pragma once

#include <cstdio>
#include <string>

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
    explicit TextOutput(std::FILE* out) : out(out) {}
    bool write(const SessionOutcome& outcome) override;

private:
    std::FILE* out;
    bool anythingShown = false;
    std::string shownFirst;
    std::string shownSecond;
};

class JsonOutput : public OutputFormat {
public:
    // analysis and referenceHz: what every line says the session runs.
    JsonOutput(std::FILE* out, std::string analysis, float referenceHz);
    bool write(const SessionOutcome& outcome) override;

private:
    std::FILE* out;
    std::string sessionFields;  // ,"analysis":...,"reference":...
};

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
