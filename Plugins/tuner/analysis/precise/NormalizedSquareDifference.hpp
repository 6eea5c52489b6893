// The normalised square difference function of a block (McLeod and
// Wyvill, "A smarter way to find pitch", 2005):
//
//   n(t) = 2 r(t) / m(t),  r(t) = sum x[j] x[j+t],  m(t) = sum x[j]^2 + x[j+t]^2,
//
// both sums over the j for which j + t stays inside the block. n lies in
// -1..1, is 1 at a lag over which the block repeats exactly, and does not
// lean towards short lags as a plain autocorrelation of a tapering sum does,
// so its peaks can be compared by height (how periodic the block is at that
// lag) and their lags interpolated without a slope biasing them. The block's
// mean is taken out first, so that an offset does not lift the function.
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/analysis/precise/RealAutocorrelation.hpp"

namespace tuner {

class NormalizedSquareDifference {
public:
    // Control thread: for blocks of windowLength samples, lags
    // 0..lagCount-1 (lagCount at most windowLength / 2, so that every lag
    // sums at least half the block). False, holding nothing, on failure.
    bool configure(int32_t windowLength, int32_t lagCount);
    void release();

    // Readout thread: the function of block[0..windowLength-1]. False when
    // the block has no energy around its mean (silence, a constant) or is
    // not finite; the values are then not to be used.
    bool compute(const float* block);

    const float* values() const { return function.get(); }
    int32_t getLagCount() const { return lags; }
    int32_t getWindowLength() const { return window; }

private:
    int32_t window = 0;
    int32_t lags = 0;
    RealAutocorrelation autocorrelation;
    std::unique_ptr<float[]> centered;
    std::unique_ptr<double[]> products;
    std::unique_ptr<float[]> function;
};

}  // namespace tuner
