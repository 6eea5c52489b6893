/*
 * Converts the reference pitch to and from text; a typed number passes through the same rounding
 * and limits as any other.
 */
#include "host/core/ReferencePitch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {

std::string ReferencePitchText(float referenceHz)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(referenceHz));
    return text;
}

float ClampReferencePitch(double hz)
{
    // 442.26 becomes 4422.6, rounds to 4423 and gives 442.3; 399.96 rounds to 400.0.
    const double tenths = std::round(hz * 10.0) / 10.0;
    return static_cast<float>(std::clamp(tenths, static_cast<double>(kLowestReferenceHz),
                                         static_cast<double>(kHighestReferenceHz)));
}

float ReferencePitchFromText(const std::string& text, float currentHz)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // Only spaces may follow the number.
    while (end != start && *end == ' ') {
        ++end;
    }
    // strtod also reads "inf" and "nan"; without the finite test, "inf" would be clamped to 480.
    if (end == start || *end != '\0' || !std::isfinite(value)) {
        return currentHz;
    }
    return ClampReferencePitch(value);
}

}  // namespace host
