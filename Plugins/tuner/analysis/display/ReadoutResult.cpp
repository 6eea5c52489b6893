/*
 * Fills a ReadoutResult with either a status or a reading. setReading names the frequency, then
 * hands over to setNamedReading, or to setStatus when there is no name. The meter value and the
 * strum fields are left as the caller set them.
 */
#include "tuner/analysis/display/ReadoutResult.hpp"

#include <cmath>
#include <cstdio>

namespace tuner {

StatusWords statusWords(ReadoutStatus status)
{
    switch (status) {
    case ReadoutStatus::NotActive:
        return {"Not", "Active"};
    case ReadoutStatus::NoSignal:
        return {"No", "Signal"};
    case ReadoutStatus::NoPeaks:
        return {"No", "Peaks"};
    case ReadoutStatus::NotDetected:
        return {"Not", "Detected"};
    case ReadoutStatus::Reading:
        break;
    }
    // Reached for Reading and for numbers outside the enum. The words are empty strings rather
    // than null, since setStatus prints them with %s.
    return {"", ""};
}

void setStatus(ReadoutResult& result, ReadoutStatus status)
{
    // Replaced before the words are looked up, so a result of kind Status never has blank lines.
    if (status == ReadoutStatus::Reading)
        status = ReadoutStatus::NotDetected;
    const StatusWords words = statusWords(status);
    result.kind = ReadoutKind::Status;
    result.status = status;
    std::snprintf(result.firstLine, sizeof result.firstLine, "%s", words.firstWord);
    std::snprintf(result.secondLine, sizeof result.secondLine, "%s", words.secondWord);
    result.needleValueCents = 0.0f;
    result.note = NoteReading{};
    result.hasInstrumentReading = false;
    result.instrument = InstrumentReading{};
}

bool setReading(ReadoutResult& result, float shownFrequencyHz, float referenceHz)
{
    NoteReading note{};
    float needleCents = 0.0f;
    if (!nameNote(shownFrequencyHz, note, needleCents, referenceHz)) {
        setStatus(result, ReadoutStatus::NotDetected);
        return false;
    }
    // needleCents is dropped here, because setNamedReading derives the needle again from the
    // note's deviation.
    setNamedReading(result, shownFrequencyHz, note);
    return true;
}

void setNamedReading(ReadoutResult& result, float shownFrequencyHz, const NoteReading& note)
{
    // 100 + d is exact for a deviation d of -50..0 (cents = 100 - |d|
    // was exact when the note was named), so this is nameNote's needle to
    // the bit.
    const float unfolded = std::signbit(note.deviationCents)
                               ? kCentsPerSemitone + note.deviationCents
                               : note.deviationCents;
    result.kind = ReadoutKind::Reading;
    result.status = ReadoutStatus::Reading;
    result.note = note;
    result.note.frequencyHz = shownFrequencyHz;
    // A deviation of -20 unfolds to 80. One so small that 100 + d rounds to 100 wraps to 0,
    // keeping the needle below 100.
    result.needleValueCents = unfolded < kCentsPerSemitone ? unfolded : 0.0f;
    formatFrequencyLine(shownFrequencyHz, result.firstLine, sizeof result.firstLine);
    formatNoteLine(result.note, result.secondLine, sizeof result.secondLine);
}

}  // namespace tuner
