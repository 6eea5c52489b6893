#include "tuner/analysis/display/ReadoutResult.hpp"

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
    return {"", ""};
}

void setStatus(ReadoutResult& result, ReadoutStatus status)
{
    if (status == ReadoutStatus::Reading)
        status = ReadoutStatus::NotDetected;
    const StatusWords words = statusWords(status);
    result.kind = ReadoutKind::Status;
    result.status = status;
    std::snprintf(result.firstLine, sizeof result.firstLine, "%s", words.firstWord);
    std::snprintf(result.secondLine, sizeof result.secondLine, "%s", words.secondWord);
    result.needleValueCents = 0.0f;
    result.note = NoteReading{};
}

bool setReading(ReadoutResult& result, float shownFrequencyHz, float referenceHz)
{
    NoteReading note{};
    float needleCents = 0.0f;
    if (!nameNote(shownFrequencyHz, note, needleCents, referenceHz)) {
        setStatus(result, ReadoutStatus::NotDetected);
        return false;
    }
    result.kind = ReadoutKind::Reading;
    result.status = ReadoutStatus::Reading;
    result.note = note;
    result.needleValueCents = needleCents;
    formatFrequencyLine(shownFrequencyHz, result.firstLine, sizeof result.firstLine);
    formatNoteLine(note, result.secondLine, sizeof result.secondLine);
    return true;
}

}  // namespace tuner
