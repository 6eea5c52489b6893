/*
 * Turns session outcomes into lines of text or JSON on a stdio stream. resultFormat picks the
 * writer from the options, and both writers skip outcomes of kind Nothing. The text writer
 * remembers the last line it wrote and stays silent while nothing changes, whereas the JSON writer
 * writes one object per remaining outcome. Where readings are named as the instrument tuner names
 * them, both round the deviation through the same helper, so the two formats agree.
 */
#include "OutputFormat.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdlib>

namespace cli {

// Works in whole milliseconds, so no floating-point rounding enters: 2005 splits into 2 and 5, and
// the zero padding makes it 2.005. The time must not be negative, since the remainder would carry
// its own sign.
std::string formatSeconds(int64_t timeMs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, timeMs / 1000, timeMs % 1000);
    return text;
}

std::string jsonString(const std::string& s)
{
    std::string quoted = "\"";
    for (const char c : s) {
        // char may be signed, and the bytes of a UTF-8 character above 0x7f would then be negative
        // and pass for control characters below. As unsigned values they are copied through
        // unchanged.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::string jsonNumber(double value, int decimals)
{
    // JSON has no literal for NaN or infinity.
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string jsonFloat(float value)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    // Tries ever more decimals until the text reads back as the same float: 441.06f fails as 441.1
    // and succeeds as 441.06.
    for (int decimals = 1; decimals <= 9; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            return text;
        }
    }
    // Reached by values that nine decimals cannot pin down, such as 1e-12f, which would print as
    // zero. This form may carry an exponent, which JSON accepts.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // 9 digits: exact
    return text;
}

float instrumentDeviationCents(const tuner::ReadoutResult& reading)
{
    return reading.hasInstrumentReading ? reading.instrument.deviationCents
                                        : reading.note.deviationCents;
}

double shownTenthsOfCent(float deviationCents)
{
    // Adding +0.0 turns a negative zero into a positive one and leaves other values alone: -0.04
    // scales to -0.4, rounds to -0.0 and comes out as +0.0.
    return std::round(10.0 * double(deviationCents)) / 10.0 + 0.0;
}

namespace {

double shownDeviationCents(const tuner::ReadoutResult& reading)
{
    return shownTenthsOfCent(instrumentDeviationCents(reading));
}

}  // namespace

InstrumentReadingText instrumentReadingText(const tuner::ReadoutResult& reading)
{
    // A reading that was not named leaves the note empty, while the deviation falls back to the
    // note's own and the frequency is filled either way.
    InstrumentReadingText text;
    const tuner::InstrumentReading& named = reading.instrument;
    if (reading.hasInstrumentReading) {
        text.note = named.noteText;
        if (named.stringNumber > 0) {
            text.note += " string " + std::to_string(named.stringNumber);
        }
    }
    char number[48];
    std::snprintf(number, sizeof number, "%+.1f cents", shownDeviationCents(reading));
    text.deviation = number;
    std::snprintf(number, sizeof number, "%.2f Hz", static_cast<double>(reading.note.frequencyHz));
    text.frequency = number;
    return text;
}

bool TextOutput::write(const SessionOutcome& outcome)
{
    const tuner::ReadoutResult& readout = outcome.readout;
    if (readout.kind == tuner::ReadoutKind::Nothing) {
        return false;
    }
    std::string line = std::string(readout.firstLine) + "\t" + readout.secondLine;
    if (strumStrings) {
        line = strumStrings->text(readout.strum);
    } else if (namesAsInstrument && readout.kind == tuner::ReadoutKind::Reading) {
        const InstrumentReadingText text = instrumentReadingText(readout);
        line = text.note + "\t" + text.deviation + "\t" + text.frequency;
    }
    // The comparison leaves out the time, which would make nearly every line differ. The flag lets
    // the first line through even if it is empty, as shownLine starts out.
    if (anythingShown && shownLine == line) {
        return false;
    }
    anythingShown = true;
    shownLine = line;
    std::fprintf(out, "%s\t%s\n", formatSeconds(outcome.timeMs).c_str(), shownLine.c_str());
    return true;
}

namespace {

std::string trimmed(const char* name)
{
    std::string text = name ? name : "";
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// What a reading named as the instrument tuner names it adds.
std::string instrumentFields(const tuner::ReadoutResult& readout)
{
    if (!readout.hasInstrumentReading) {
        return "";
    }
    const tuner::InstrumentReading& named = readout.instrument;
    std::string fields;
    if (named.stringNumber > 0) {
        fields += ",\"string\":" + std::to_string(named.stringNumber);
    }
    return fields + ",\"target\":" + jsonString(named.noteText) +
           ",\"targetHz\":" + jsonNumber(named.targetHz, 3);
}

}  // namespace

// The session's fields are the same on each line, so they are built once here. They begin with a
// comma because write places them right after the time. A tuning name, by its mere presence, also
// switches the readings to instrument naming.
JsonOutput::JsonOutput(std::FILE* out, std::string analysis, float referenceHz,
                       std::optional<std::string> instrumentTuning,
                       std::optional<StrumStrings> strumStrings)
    : out(out),
      namesAsInstrument(instrumentTuning.has_value()),
      strumStrings(std::move(strumStrings)),
      sessionFields(",\"analysis\":" + jsonString(analysis) +
                    ",\"reference\":" + jsonFloat(referenceHz) +
                    (instrumentTuning ? ",\"tuning\":" + jsonString(*instrumentTuning) : ""))
{}

bool JsonOutput::write(const SessionOutcome& outcome)
{
    const tuner::ReadoutResult& readout = outcome.readout;
    if (readout.kind == tuner::ReadoutKind::Nothing) {
        return false;
    }
    const bool reading = readout.kind == tuner::ReadoutKind::Reading;
    std::string line = "{\"time\":" + formatSeconds(outcome.timeMs) + sessionFields +
                       ",\"kind\":" + jsonString(reading ? "reading" : "status") +
                       ",\"firstLine\":" + jsonString(readout.firstLine) +
                       ",\"secondLine\":" + jsonString(readout.secondLine) +
                       ",\"meter\":" + jsonNumber(readout.meterValue, 4);
    if (reading) {
        const tuner::NoteReading& note = readout.note;
        // The shared rounding matters for small values: -0.04 gives 0.0 when named as the
        // instrument, while the plain value would print as -0.0.
        const double deviationCents =
            namesAsInstrument ? shownDeviationCents(readout) : double(note.deviationCents);
        line += ",\"frequencyHz\":" + jsonNumber(note.frequencyHz, 3) +
                ",\"note\":" + jsonString(trimmed(note.noteName)) +
                ",\"octave\":" + std::to_string(note.octave) +
                ",\"deviation\":" + jsonNumber(deviationCents, 1) +
                ",\"needle\":" + jsonNumber(readout.needleValueCents, 3);
        if (namesAsInstrument) {
            line += instrumentFields(readout);
        }
    }
    if (strumStrings) {
        line += ",\"strings\":" + strumStrings->json(readout.strum);
    }
    line += "}\n";
    // Written with fputs because the display lines may contain a percent sign, which a printf
    // format would interpret.
    std::fputs(line.c_str(), out);
    return true;
}

std::optional<StrumStrings> strumStringsOf(const Options& options)
{
    if (!options.strum || !options.instrument.tuning) {
        return std::nullopt;
    }
    return StrumStrings(*options.instrument.tuning);
}

std::unique_ptr<OutputFormat> resultFormat(const Options& options, std::FILE* out)
{
    if (options.json) {
        return std::make_unique<JsonOutput>(
            out, options.analysis, options.referenceHz,
            options.namesAsInstrument()
                ? std::optional<std::string>(tuningNameOf(options.instrument))
                : std::nullopt,
            strumStringsOf(options));
    }
    return std::make_unique<TextOutput>(out, options.namesAsInstrument(), strumStringsOf(options));
}

}  // namespace cli
