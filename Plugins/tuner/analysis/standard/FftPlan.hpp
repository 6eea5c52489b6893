// A radix-2 complex FFT of a fixed power-of-two size, in place, on
// interleaved 32-bit floats (real part first). The forward transform uses
// e^(-2 pi i jk / size), the inverse e^(+2 pi i jk / size) and no 1/size
// factor, so forward followed by inverse multiplies the data by size.
//
// The plan holds one twiddle factor per stage, (cos, sin) of 2 pi / 2^(s+1),
// evaluated in double and stored as float; the factors inside a stage come
// from a complex recurrence, so the transform evaluates no sine or cosine.
#pragma once

#include <cstdint>
#include <memory>

namespace tuner {

class FftPlan {
public:
    // Builds the twiddle table for 2^stages points. stages <= 0, a size that
    // does not fit the index type (stages > kMaxStages) or a failed
    // allocation leave the plan empty: getSize() is 0 and transform refuses.
    explicit FftPlan(int32_t stages);

    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    // Number of complex points, or 0 for an empty plan.
    int32_t getSize() const { return twiddles ? size : 0; }
    int32_t getStages() const { return stages; }
    int32_t getFloatCount() const { return twiddles ? floatCount : 0; }

    // In-place transform of getSize() complex points stored as 2 x size
    // floats. Returns false and leaves data untouched for an empty plan.
    bool transform(float* data, bool inverse) const;

    // 2^29 points keep the float count (2 x size) within a 32-bit integer.
    static constexpr int32_t kMaxStages = 29;

private:
    void permuteBitReversed(float* data) const;

    int32_t stages = 0;
    int32_t size = 0;
    int32_t floatCount = 0;
    std::unique_ptr<float[]> twiddles;  // stages pairs (cos, sin)
};

}  // namespace tuner
