// The linear autocorrelation of one real block, through a real FFT.
//
// The block (length up to windowLength) is zero-padded to a power of two M
// of at least windowLength + lagCount points, so lags 0..lagCount-1 are free
// of wrap-around: r(t) = sum over j of x[j] x[j + t]. The real transform of
// M points runs as a complex one of M/2 points (even samples in the real
// parts, odd ones in the imaginary parts) with its own table of twiddle
// factors, each evaluated in double precision: no factor comes from a
// recurrence, so the error stays at a few float roundings at any size,
// which the pitch analysis needs to place a correlation peak to a
// hundredth of a sample. Real and imaginary parts live in arrays of their
// own, so that the butterflies vectorise.
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/analysis/precise/internal/FftButterflies.hpp"

namespace tuner {

class RealAutocorrelation {
public:
    // Control thread: allocates for blocks of windowLength samples and lags
    // 0..lagCount-1. False, holding nothing, on failure.
    bool configure(int32_t windowLength, int32_t lagCount);
    void release();

    int32_t getTransformSize() const { return size; }

    // Readout thread: r(0..lagCount-1) of block[0..windowLength-1] into
    // output (lagCount values). No allocation.
    void compute(const float* block, double* output);

private:
    void transformHalf();
    void spectrumToPower();

    int32_t window = 0;
    int32_t lags = 0;
    int32_t size = 0;                   // M, real points
    std::unique_ptr<float[]> real;      // M/2 complex values: real parts
    std::unique_ptr<float[]> imag;      // and imaginary parts
    std::unique_ptr<float[]> cosines;   // e^(-2 pi i k / M), k < M/2: real parts
    std::unique_ptr<float[]> sines;     // and imaginary parts
    std::unique_ptr<float[]> stageCos;  // row h (offset h): e^(-2 pi i j / 2h), j < h
    std::unique_ptr<float[]> stageSin;
    std::unique_ptr<int32_t[]> swaps;  // the bit-reversal's pairs of the M/2 points
    int32_t swapCount = 0;
    detail::ButterflyKernel stageButterflies = nullptr;  // the widest this processor runs
};

}  // namespace tuner
