#include "tuner/analysis/precise/HalfbandDecimator.hpp"

#include <cmath>

namespace tuner {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCentre = HalfbandDecimator::kTaps / 2;

// The Blackman window over kTaps + 2 points, whose first and last (zero)
// fall outside the filter, so that its outermost taps still count.
double blackman(int32_t offset)
{
    const double x = 2.0 * kPi * offset / (HalfbandDecimator::kTaps + 1);
    return 0.42 + 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
}

}  // namespace

HalfbandDecimator::HalfbandDecimator()
{
    static_assert(kTaps % 4 == 3, "a halfband filter's outermost taps are non-zero");
    double sum = 0.0;
    for (int32_t k = 0; k < kPairs; ++k) {
        const int32_t offset = 2 * k + 1;
        pairTaps[k] = std::sin(kPi * offset / 2.0) / (kPi * offset) * blackman(offset);
        sum += 2.0 * pairTaps[k];
    }
    // The pairs add up to one half, the centre the other: unit gain at 0 Hz.
    for (double& tap : pairTaps) {
        tap *= 0.5 / sum;
    }
    reset();
}

void HalfbandDecimator::reset()
{
    for (float& sample : history) {
        sample = 0.0f;
    }
    newest = 0;
    keepNext = false;
}

int32_t HalfbandDecimator::process(const float* input, int32_t count, float* output)
{
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        newest = newest == 0 ? kTaps - 1 : newest - 1;
        history[newest] = input[i];
        history[newest + kTaps] = input[i];
        keepNext = !keepNext;
        if (!keepNext) {
            continue;
        }
        // latest[0] is the newest sample, latest[kTaps - 1] the oldest.
        const float* latest = history + newest;
        double sum = 0.5 * latest[kCentre];
        for (int32_t k = 0; k < kPairs; ++k) {
            sum += pairTaps[k] *
                   (static_cast<double>(latest[kCentre - 2 * k - 1]) + latest[kCentre + 2 * k + 1]);
        }
        output[written++] = static_cast<float>(sum);
    }
    return written;
}

}  // namespace tuner
