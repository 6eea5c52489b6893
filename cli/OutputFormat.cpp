#include "OutputFormat.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdlib>

namespace cli {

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
    for (int decimals = 1; decimals <= 9; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // 9 digits: exact
    return text;
}

bool TextOutput::write(const SessionOutcome& outcome)
{
    const tuner::ReadoutResult& readout = outcome.readout;
    if (readout.kind == tuner::ReadoutKind::Nothing) {
        return false;
    }
    if (anythingShown && shownFirst == readout.firstLine && shownSecond == readout.secondLine) {
        return false;
    }
    anythingShown = true;
    shownFirst = readout.firstLine;
    shownSecond = readout.secondLine;
    std::fprintf(out, "%s\t%s\t%s\n", formatSeconds(outcome.timeMs).c_str(), shownFirst.c_str(),
                 shownSecond.c_str());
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

}  // namespace

JsonOutput::JsonOutput(std::FILE* out, std::string analysis, float referenceHz)
    : out(out),
      sessionFields(",\"analysis\":" + jsonString(analysis) +
                    ",\"reference\":" + jsonFloat(referenceHz))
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
        line += ",\"frequencyHz\":" + jsonNumber(note.frequencyHz, 3) +
                ",\"note\":" + jsonString(trimmed(note.noteName)) +
                ",\"octave\":" + std::to_string(note.octave) +
                ",\"deviation\":" + jsonNumber(note.deviationCents, 1) +
                ",\"needle\":" + jsonNumber(readout.needleValueCents, 3);
    }
    line += "}\n";
    std::fputs(line.c_str(), out);
    return true;
}

}  // namespace cli
