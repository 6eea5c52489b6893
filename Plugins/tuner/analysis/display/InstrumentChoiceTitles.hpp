// The words a user reads for each part of an InstrumentChoice, wherever a
// list or a host shows one: "Guitar drop D" for the tuning guitar-drop-d,
// "2 frets", "Werckmeister III", "C#", displayModeName's "Needle and
// strobe" and strumModeName's "On"; and the way back from such words to the
// choice.
//
// Titles are constants of at most kLongestChoiceTitleLength characters, out
// of range indices give "". The parsers take a title or a command-line name
// (tuningChoiceName, temperamentChoiceName), ignoring case and spaces around
// it, with a hyphen, an underscore and a space taken alike; they answer -1
// for text that names nothing.
//
// Titles: any thread, no allocation. Parsers: control thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tuner {

inline constexpr std::size_t kLongestChoiceTitleLength = 21;  // "Guitar half step down"

// "Chromatic", "Guitar standard", ..., "Banjo open G".
const char* tuningChoiceTitle(int tuningIndex);
// "None", "1 fret", "2 frets", ..., "7 frets".
const char* capoChoiceTitle(int capoFrets);
// "Equal", "Just intonation", "Pythagorean", "Meantone", "Werckmeister III",
// "Kirnberger III", "Vallotti", "Young".
const char* temperamentChoiceTitle(int temperamentIndex);
// "C", "C#", ..., "B": the key with sharps.
const char* keyChoiceTitle(int keyPitchClass);
// displayModeName's words, by the mode's number.
const char* displayModeChoiceTitle(int displayMode);
// strumModeName's words, by the mode's number: "Off", "On".
const char* strumModeChoiceTitle(int strumMode);

// A title or a command-line name: "Guitar drop D", "guitar-drop-d".
int parseTuningChoice(std::string_view text);
// A title, or the number of frets alone or with "fret"/"frets": "None",
// "3", "3 frets".
int parseCapoChoice(std::string_view text);
// A title or a command-line name: "Werckmeister III", "werckmeister3".
int parseTemperamentChoice(std::string_view text);
// A letter A to G with an optional sharp '#' or flat 'b', in either case:
// "C#", "Db", "f#".
int parseKeyChoice(std::string_view text);
// "Needle and strobe", "Needle", "Strobe" (or "needle-and-strobe").
int parseDisplayModeChoice(std::string_view text);
// "Off" or "On", in any case.
int parseStrumModeChoice(std::string_view text);

}  // namespace tuner
