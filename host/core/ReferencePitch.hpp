// The pitch of A4 that the precise tuner names its notes against: its range,
// its default and its text, for the "Reference pitch" dialogs and for the
// precise tuner's "Reference" parameter, which takes the pitch as text
// (effString2Parameter) and keeps its own mapping to 0..1.
#pragma once

#include <string>

namespace host {

constexpr float kLowestReferenceHz = 400.0f;
constexpr float kHighestReferenceHz = 480.0f;
constexpr float kDefaultReferenceHz = 440.0f;

// The pitch in tenths of a hertz, as the dialogs show it and the parameter
// takes it: "442.0".
std::string ReferencePitchText(float referenceHz);

// hz rounded to tenths and held within the range.
float ClampReferencePitch(double hz);

// What a dialog takes from the text typed into its field: the number
// rounded to tenths and held within the range, as a spin button holds it;
// currentHz when the text is no number ("", "abc", "4x2").
float ReferencePitchFromText(const std::string& text, float currentHz);

}  // namespace host
