// The autocorrelation function of one block of mono samples over a fixed
// range of lags, and its largest magnitude.
//
// Two methods, chosen by configure():
//  - Direct: r[i] = sum over j < n of x[i + j] * x[j] for lags i < n, from a
//    block of 2n samples, so the function does not taper with the lag. Each
//    lag is accumulated in double and stored as float. n = sampleRate /
//    lowestFrequency (one period of the lowest frequency), optionally rounded
//    up to a power of two. About n * n multiply-adds per block (3.1 million
//    at 44100 Hz and 25 Hz).
//  - Fft: the linear autocorrelation of a block of p samples zero-padded to
//    2p points, through a forward FFT, the power spectrum and an unscaled
//    inverse FFT (so scaled by 2p); lag i sums p - i products and tapers.
//
// All memory is allocated by configure(); process() allocates nothing. The
// engine knows nothing of threads: its owner calls it from one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>

#include "tuner/analysis/standard/FftPlan.hpp"

namespace tuner {

enum class CorrelationMethod : int32_t {
    Disabled = -1,  // nothing held, process() does nothing
    Direct = 0,
    Fft = 2,
    // Any other value configures like Disabled; the engine reports it back
    // from getMethod() but holds nothing.
};

class AutocorrelationEngine {
public:
    // Lag counts above this are refused (the engine stays Disabled): they
    // would overflow the 32-bit sizes, and no tuner needs lags of minutes.
    static constexpr int32_t kMaxLagCount = int32_t{1} << 24;

    explicit AutocorrelationEngine(bool roundToPowerOfTwo);
    ~AutocorrelationEngine();

    AutocorrelationEngine(const AutocorrelationEngine&) = delete;
    AutocorrelationEngine& operator=(const AutocorrelationEngine&) = delete;

    // Releases everything held, then sizes and allocates for method.
    // samplesNeeded receives the number of samples process() reads, lagCount
    // the length of the function it produces (0 on failure and for Disabled).
    // Check getMethod() afterwards: a failed configuration leaves Disabled.
    // A sample rate or lowest frequency that is not a number, or that gives
    // more than kMaxLagCount lags, fails with samplesNeeded = 0.
    void configure(CorrelationMethod method, float sampleRate, float lowestFrequency,
                   int32_t& samplesNeeded, int32_t& lagCount);

    // Computes the function of the block into the output and updates the
    // largest magnitude. Direct reads exactly 2 x lagCount samples and
    // ignores count; Fft reads at most count samples. Other methods do
    // nothing. Allocation-free.
    void process(const float* samples, int32_t count);

    // The function (lag 0 first), or null when none; stays valid until the
    // next configure() or destruction. maxAbs receives its largest |value|.
    const float* getResult(float& maxAbs) const;

    CorrelationMethod getMethod() const { return method; }
    int32_t getLagCount() const { return lagCount; }

private:
    void release();
    void configureDirect(int32_t periodLags, int32_t& samplesNeeded, int32_t& lagCountOut);
    void configureFft(int32_t periodLags, int32_t& samplesNeeded, int32_t& lagCountOut);
    void processDirect(const float* samples);
    void processFft(const float* samples, int32_t count);
    void trackMaxAbs(float value);

    using DirectKernel = void (*)(const double* widened, int32_t lagCount, float* output);

    CorrelationMethod method = CorrelationMethod::Disabled;
    bool roundToPowerOfTwo;
    std::unique_ptr<FftPlan> plan;
    int32_t fftSize = 0;
    std::unique_ptr<float[]> work;    // fftSize complex values, interleaved
    std::unique_ptr<float[]> output;  // lagCount values
    int32_t lagCount = 0;
    float maxAbs = 0.0f;

    // Direct method: the block widened to double once per process(), with
    // zeros past its end so that the kernel can compute whole lag groups,
    // and the kernel variant chosen for this processor.
    std::unique_ptr<double[]> widened;
    DirectKernel directKernel = nullptr;
};

}  // namespace tuner
