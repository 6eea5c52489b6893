/*
 * Rounds a deviation to a tenth first, so colour and text judge the same figure: 0.96 shows as
 * +1.0 and is not in tune.
 */
#include "tuner/editor/ShownDeviation.hpp"

#include <cmath>
#include <cstdio>

namespace tuner {

float roundedToTenth(float deviationCents)
{
    return std::round(deviationCents * 10.0f) / 10.0f;
}

bool isShownInTune(float deviationCents)
{
    return std::fabs(roundedToTenth(deviationCents)) < kShownInTuneCents;
}

void formatTenths(float deviationCents, char* text, std::size_t size)
{
    const float tenths = roundedToTenth(deviationCents);
    // Also catches negative zero: -0.04 rounds to -0.0, which would print as "-0.0".
    if (tenths == 0.0f)
        std::snprintf(text, size, "0.0");
    else
        std::snprintf(text, size, "%+.1f", double(tenths));
}

}  // namespace tuner
