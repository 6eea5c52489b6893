// Temperaments from Scala scale files (.scl), the text format of the Scala
// program's scale archive: lines starting with '!' are comments; the first
// other line describes the scale, the next gives the number of notes, then
// one pitch per line above degree 0 (which is implied, 1/1), each either
// cents (a number with a '.') or a ratio (n/d, or a whole number n), with
// anything after the first word ignored. The last pitch is the period.
//
// The tuner takes 12-note scales whose period is the octave (2/1, 1200
// cents); their degree 0 lies on the temperament's key. Control thread.
#pragma once

#include <string_view>

#include "tuner/analysis/display/Temperament.hpp"
#include "tuner/analysis/display/ValueOrMessage.hpp"

namespace tuner {

// The temperament a .scl file's text describes, on C, named by its
// description line; or why it is refused ("Line 7: ..." for a bad line).
ValueOrMessage<Temperament> temperamentFromScalaFile(std::string_view fileText);

}  // namespace tuner
