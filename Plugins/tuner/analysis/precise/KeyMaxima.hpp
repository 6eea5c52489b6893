// The key maxima of a normalised square difference function: after the
// function first drops below zero, the highest point of each stretch in
// which it stays above zero. Each is placed between lags by the vertex of
// the parabola through the highest lag and its two neighbours, which puts
// the peak of a smooth function within a small fraction of a lag.
#pragma once

#include <cstdint>
#include <memory>

namespace tuner {

struct KeyMaximum {
    double lag;     // interpolated
    double height;  // the parabola's vertex value
};

class KeyMaxima {
public:
    // Control thread: room for the maxima of a function of lagCount lags.
    bool allocate(int32_t lagCount);
    void release();

    // Readout thread: finds the maxima of values[0..lagCount-1] whose
    // highest lag is at least minimumLag. A stretch still above zero at the
    // end counts when its highest lag is not the last. Answers the count.
    int32_t find(const float* values, int32_t lagCount, int32_t minimumLag);

    int32_t count() const { return found; }
    const KeyMaximum& operator[](int32_t i) const { return maxima[i]; }

private:
    void add(const float* values, int32_t peakLag);

    std::unique_ptr<KeyMaximum[]> maxima;
    int32_t capacity = 0;
    int32_t found = 0;
};

// The vertex of the parabola through (-1, left), (0, middle), (1, right):
// its offset from the middle (within -1..1) and its value.
void parabolicVertex(double left, double middle, double right, double& offset, double& value);

}  // namespace tuner
