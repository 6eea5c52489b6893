/*
 * Walks back from the newest sample in whole frames and returns the end of the first one much
 * quieter than the loudest frame after it, or -1.
 */
#include "tuner/analysis/NoteOnset.hpp"

namespace tuner {

int32_t findNoteOnset(const float* samples, int32_t count, int32_t frameLength)
{
    if (frameLength <= 0) {
        return -1;
    }
    double loudest = 0.0;
    for (int32_t end = count; end - frameLength >= 0; end -= frameLength) {
        double energy = 0.0;
        for (int32_t i = end - frameLength; i < end; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        // Never true for the newest frame, since loudest is still 0.
        if (energy < kOnsetDropRatio * loudest) {
            return end;
        }
        if (energy > loudest) {
            loudest = energy;
        }
    }
    return -1;
}

}  // namespace tuner
