// Maps a normalised value (0..1) onto one of `steps` equal steps and back.
// Each step owns an equal share of the range widened by half a step on each
// side, so that for two or more steps toStep picks the step nearest to
// value * (steps - 1), a half rounding up, and toValue(step) is
// step / (steps - 1).
//
// A single step has no spacing to widen by: it owns exactly 0..1, every
// value maps to step 0, and toValue(0) answers the middle, 0.5.
#pragma once

#include <cstdint>

namespace tuner {

class StepRange {
public:
    // A count of 0 or less is taken as 1.
    explicit StepRange(int32_t steps);

    // 0 .. steps - 1; values outside 0..1 clamp, NaN gives 0.
    int32_t toStep(float value) const;
    // 0..1; steps outside the range clamp to its ends.
    float toValue(int32_t step) const;

    int32_t getSteps() const { return steps; }
    float getLower() const { return lower; }
    float getUpper() const { return upper; }
    float getSpan() const { return span; }

private:
    int32_t steps;
    float lower;
    float upper;
    float span;
};

}  // namespace tuner
