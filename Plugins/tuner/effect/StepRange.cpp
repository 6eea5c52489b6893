#include "tuner/effect/StepRange.hpp"

namespace tuner {

StepRange::StepRange(int32_t stepCount) : steps(stepCount > 0 ? stepCount : 1)
{
    // Half a step's width on each side; a single step has no width to share.
    const long double halfStep = steps > 1 ? 1.0L / (2.0L * (steps - 1)) : 0.0L;
    const long double low = -halfStep;
    const long double high = 1.0L + halfStep;
    lower = static_cast<float>(low);
    upper = static_cast<float>(high);
    span = static_cast<float>(high - low);
}

int32_t StepRange::toStep(float value) const
{
    // Multiplied before dividing: at the exact middle between two steps
    // (0.5 of two steps, 0.25 of three) the quotient then comes out whole,
    // so the half rounds up as promised rather than losing to rounding.
    const long double scaled = (static_cast<long double>(value) - lower) * steps / span;
    // Compared before the conversion: an out-of-range float converted to an
    // integer is undefined, and NaN fails both tests.
    if (!(scaled >= 0.0L))
        return 0;
    if (scaled >= steps)
        return steps - 1;
    return static_cast<int32_t>(scaled);
}

float StepRange::toValue(int32_t step) const
{
    const long double position = 1.0L / (2.0L * steps) + static_cast<long double>(step) / steps;
    const long double value = position * span + lower;
    if (value < 0.0L)
        return 0.0f;
    if (value > 1.0L)
        return 1.0f;
    return static_cast<float>(value);
}

}  // namespace tuner
