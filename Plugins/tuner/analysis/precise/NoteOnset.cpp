#include "tuner/analysis/precise/NoteOnset.hpp"

namespace tuner {
namespace {

// The frames are long enough for a low note's energy not to dip within a
// period, which leaves the pluck anywhere in the first loud one: this many
// steps through it find where.
constexpr int32_t kStepsPerFrame = 16;

double energyOf(const float* samples, int32_t from, int32_t to)
{
    double energy = 0.0;
    for (int32_t i = from; i < to; ++i) {
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    return energy;
}

// The start of the first step in [from, from + frameLength) whose mean
// power reaches threshold (a power per sample); from + frameLength when
// none does.
int32_t firstLoudStep(const float* samples, int32_t count, int32_t from, int32_t frameLength,
                      double threshold)
{
    const int32_t step = frameLength / kStepsPerFrame > 0 ? frameLength / kStepsPerFrame : 1;
    const int32_t frameEnd = from + frameLength < count ? from + frameLength : count;
    for (int32_t start = from; start + step <= frameEnd; start += step) {
        if (energyOf(samples, start, start + step) >= threshold * step) {
            return start;
        }
    }
    return frameEnd;
}

}  // namespace

int32_t findNoteOnset(const float* samples, int32_t count, int32_t frameLength)
{
    if (frameLength <= 0) {
        return -1;
    }
    double loudest = 0.0;
    for (int32_t end = count; end - frameLength >= 0; end -= frameLength) {
        const double energy = energyOf(samples, end - frameLength, end);
        if (energy < kOnsetDropRatio * loudest) {
            return firstLoudStep(samples, count, end, frameLength,
                                 kOnsetDropRatio * loudest / frameLength);
        }
        if (energy > loudest) {
            loudest = energy;
        }
    }
    return -1;
}

}  // namespace tuner
