// How the precise editor's meters and lines show a deviation in cents:
// rounded to a tenth, in tune within a cent of the target as rounded, and
// written to a tenth with its sign ("+1.3", "-0.4"; "0.0" for one that
// rounds to nothing). The needle meter, the strum meters and the deviation
// lines agree because they all ask here.
//
// Any thread; no allocation.
#pragma once

#include <cstddef>

namespace tuner {

// A deviation is shown in tune (green) within this many cents, as rounded.
inline constexpr float kShownInTuneCents = 1.0f;

float roundedToTenth(float deviationCents);
bool isShownInTune(float deviationCents);
// Writes the deviation to a tenth into text (always terminated).
void formatTenths(float deviationCents, char* text, std::size_t size);

}  // namespace tuner
