/*
 * Turns a strum reading into one line of JSON or of aligned text. The constructor formats the
 * target names once and measures the longest; json and text then walk the strings by index and ask
 * sounding about each one, so both treat an unusable reading alike. Neither changes the object, so
 * one instance serves successive readings.
 */
#include "StrumStrings.hpp"

#include <algorithm>
#include <cstdio>

#include "OutputFormat.hpp"

namespace cli {

StrumStrings::StrumStrings(const tuner::Tuning& tuning)
{
    const std::vector<tuner::TuningString>& strings = tuning.strings();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        targets.push_back(
            tuner::formatPitchNotation(tuning.targetNoteNumber(i), strings[i].spelling));
        // The width is counted in bytes, as printf counts the padding of %-*s in text.
        nameWidth = std::max(nameWidth, static_cast<int>(targets.back().size()));
    }
}

const tuner::StringReading* StrumStrings::sounding(const tuner::StrumReading& reading,
                                                   int index) const
{
    // The count is compared before any indexing, so a reading taken for another tuning is never
    // shown under these names.
    if (!reading.active || reading.stringCount != stringCount()) {
        return nullptr;
    }
    const tuner::StringReading& string = reading.strings[static_cast<std::size_t>(index)];
    return string.sounding ? &string : nullptr;
}

std::string StrumStrings::json(const tuner::StrumReading& reading) const
{
    std::string array = "[";
    for (int i = 0; i < stringCount(); ++i) {
        array += i > 0 ? "," : "";
        const tuner::StringReading* string = sounding(reading, i);
        if (string == nullptr) {
            array += "null";
            continue;
        }
        array += "{\"target\":" + jsonString(targets[static_cast<std::size_t>(i)]) +
                 ",\"frequencyHz\":" + jsonNumber(string->frequencyHz, 2) +
                 ",\"deviation\":" + jsonNumber(shownTenthsOfCent(string->deviationCents), 1) + "}";
    }
    return array + "]";
}

std::string StrumStrings::text(const tuner::StrumReading& reading) const
{
    std::string line;
    char field[48];
    for (int i = 0; i < stringCount(); ++i) {
        const tuner::StringReading* string = sounding(reading, i);
        if (string != nullptr) {
            // Both formats fill five columns after the name, so a string that falls silent does
            // not move the fields after it: 1.3 prints as " +1.3" and a silent string as "   --".
            std::snprintf(field, sizeof field, "%-*s %+5.1f", nameWidth,
                          targets[static_cast<std::size_t>(i)].c_str(),
                          shownTenthsOfCent(string->deviationCents));
        } else {
            std::snprintf(field, sizeof field, "%-*s %5s", nameWidth,
                          targets[static_cast<std::size_t>(i)].c_str(), "--");
        }
        line += (i > 0 ? "  " : "") + std::string(field);
    }
    return line;
}

}  // namespace cli
