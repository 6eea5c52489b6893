/*
 * Finds the candidate periods in a function of lag by one pass that remembers the highest lag of
 * the current positive stretch and refines it when the stretch ends. allocate must succeed before
 * find can report anything, and each find overwrites the results of the last.
 */
#include "tuner/analysis/precise/KeyMaxima.hpp"

#include <new>

namespace tuner {

void parabolicVertex(double left, double middle, double right, double& offset, double& value)
{
    const double curvature = left - 2.0 * middle + right;
    offset = 0.0;
    if (curvature < 0.0) {
        // Values 0.5, 0.9, 0.7 have curvature -0.6, giving offset 0.167 and height 0.908.
        offset = 0.5 * (left - right) / curvature;
        if (offset > 1.0) {
            offset = 1.0;
        } else if (offset < -1.0) {
            offset = -1.0;
        }
    }
    value = middle - 0.25 * (left - right) * offset;
}

bool KeyMaxima::allocate(int32_t lagCount)
{
    release();
    if (lagCount < 1) {
        return false;
    }
    // Each stretch needs a lag above zero and one at or below it.
    capacity = lagCount / 2 + 1;
    maxima.reset(new (std::nothrow) KeyMaximum[static_cast<size_t>(capacity)]);
    if (!maxima) {
        capacity = 0;
        return false;
    }
    return true;
}

void KeyMaxima::release()
{
    maxima.reset();
    capacity = 0;
    found = 0;
}

void KeyMaxima::add(const float* values, int32_t peakLag)
{
    if (found >= capacity) {
        return;
    }
    double offset = 0.0;
    double height = 0.0;
    // Reads both neighbours, so find passes only peaks from lag 1 to lagCount - 2.
    parabolicVertex(values[peakLag - 1], values[peakLag], values[peakLag + 1], offset, height);
    maxima[found++] = KeyMaximum{peakLag + offset, height};
}

int32_t KeyMaxima::find(const float* values, int32_t lagCount, int32_t minimumLag)
{
    found = 0;
    if (!maxima) {
        return 0;
    }
    // Skips the stretch around lag zero, where any function matches itself and no period shows.
    int32_t t = 1;
    while (t < lagCount && values[t] >= 0.0f) {
        ++t;
    }
    int32_t peak = -1;  // highest lag of the current positive stretch
    for (; t < lagCount; ++t) {
        if (values[t] > 0.0f) {
            if (peak < 0 || values[t] > values[peak]) {
                peak = t;
            }
        } else if (peak >= 0) {
            if (peak >= minimumLag) {
                add(values, peak);
            }
            peak = -1;
        }
    }
    // A peak on the last lag has no right neighbour to interpolate with, and the function may
    // still be rising there.
    if (peak >= 0 && peak >= minimumLag && peak < lagCount - 1) {
        add(values, peak);
    }
    return found;
}

}  // namespace tuner
