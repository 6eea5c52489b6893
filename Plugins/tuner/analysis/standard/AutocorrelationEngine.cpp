/*
 * Turns a block of samples into its autocorrelation, either by direct summation or through a power
 * spectrum. configure() drops all earlier buffers, derives the lag count from the rate and lowest
 * frequency, and allocates for one method; process() then dispatches on that method. Both paths
 * write the output array and track its largest magnitude, which getResult() hands out together. A
 * failed configuration ends in Disabled, so process() becomes a no-op.
 */
#include "tuner/analysis/standard/AutocorrelationEngine.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "tuner/analysis/standard/internal/DirectCorrelation.hpp"

namespace tuner {
namespace {

// L = sampleRate / lowestFrequency truncated toward zero, or false when the
// quotient is not a number or gives more lags than the engine accepts (a
// float beyond the range of int32_t must not be converted at all).
bool periodInLags(float sampleRate, float lowestFrequency, int32_t& lags)
{
    const float quotient = sampleRate / lowestFrequency;
    const float limit = static_cast<float>(AutocorrelationEngine::kMaxLagCount);
    // NaN fails both comparisons, so the negated test refuses it along with infinities. 44100 / 25
    // = 1764 passes, while 44100 / 0 is infinite and is refused.
    if (!(quotient > -limit && quotient < limit)) {
        return false;
    }
    // A negative quotient (a negative rate) sizes like 0: nothing to compute.
    lags = std::max(static_cast<int32_t>(quotient), int32_t{0});
    return true;
}

template <typename T>
std::unique_ptr<T[]> allocateZeroed(size_t count)
{
    // The trailing () zero-fills the array, and nothrow turns a failed allocation into a null
    // pointer that the callers test.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace

AutocorrelationEngine::AutocorrelationEngine(bool roundToPowerOfTwoLags)
    : roundToPowerOfTwo(roundToPowerOfTwoLags)
{}

AutocorrelationEngine::~AutocorrelationEngine()
{
    release();
}

// Leaves method alone, so failure paths set Disabled themselves after calling it. The zeroed
// lagCount also makes both process paths return before touching a freed buffer.
void AutocorrelationEngine::release()
{
    plan.reset();
    work.reset();
    output.reset();
    widened.reset();
    fftSize = 0;
    lagCount = 0;
    directKernel = nullptr;
}

void AutocorrelationEngine::configure(CorrelationMethod requested, float sampleRate,
                                      float lowestFrequency, int32_t& samplesNeeded,
                                      int32_t& lagCountOut)
{
    method = requested;
    release();
    lagCountOut = 0;
    maxAbs = 0.0f;

    int32_t periodLags = 0;
    if (!periodInLags(sampleRate, lowestFrequency, periodLags)) {
        samplesNeeded = 0;
        method = CorrelationMethod::Disabled;
        return;
    }
    switch (requested) {
    case CorrelationMethod::Direct:
        configureDirect(periodLags, samplesNeeded, lagCountOut);
        break;
    case CorrelationMethod::Fft:
        configureFft(periodLags, samplesNeeded, lagCountOut);
        break;
    default:
        // Nothing is allocated here; samplesNeeded still reports the period while the lag count
        // stays 0.
        samplesNeeded = periodLags;
        break;
    }
}

void AutocorrelationEngine::configureDirect(int32_t periodLags, int32_t& samplesNeeded,
                                            int32_t& lagCountOut)
{
    int32_t lags = periodLags;
    // Rounding turns 1764 lags into 2048. It starts at 1, so a period of 0 still gives one lag,
    // and the check for an empty range below matters only without rounding.
    if (roundToPowerOfTwo) {
        lags = 1;
        while (lags < periodLags) {
            lags *= 2;  // periodLags <= kMaxLagCount, a power of two: no overflow
        }
    }
    lagCount = lags;
    // The highest index the sums reach is (n - 1) + (n - 1), so 2n samples cover every lag: 3528
    // for 1764 lags.
    samplesNeeded = 2 * lags;
    maxAbs = 0.0f;
    if (lags < 1) {
        lagCount = 0;
        method = CorrelationMethod::Disabled;
        return;
    }
    output = allocateZeroed<float>(static_cast<size_t>(lags));
    widened = allocateZeroed<double>(2 * static_cast<size_t>(lags) + detail::kDirectLagPadding);
    if (!output || !widened) {
        release();
        method = CorrelationMethod::Disabled;
        return;
    }
    directKernel = detail::selectDirectCorrelationKernel();
    // Published only after both allocations succeed, so the caller sees 0 lags on failure.
    lagCountOut = lags;
}

void AutocorrelationEngine::configureFft(int32_t periodLags, int32_t& samplesNeeded,
                                         int32_t& lagCountOut)
{
    int32_t points = 1;
    // Starting at 1 makes the transform twice as long as the block. For 1764 lags, points ends at
    // 2048 and stages at 12, giving 4096 FFT points and 2048 lags.
    int32_t stages = 1;
    while (points < periodLags) {
        points *= 2;
        ++stages;
    }
    samplesNeeded = points;

    plan.reset(new (std::nothrow) FftPlan(stages));
    if (!plan) {
        method = CorrelationMethod::Disabled;
        return;
    }
    fftSize = plan->getSize();
    work = allocateZeroed<float>(2 * static_cast<size_t>(fftSize));
    if (!work) {
        release();
        method = CorrelationMethod::Disabled;
        return;
    }
    lagCount = fftSize / 2;
    maxAbs = 0.0f;
    // An empty plan has size 0, and a zero-length work array is still non-null, so that case is
    // caught here.
    if (lagCount < 1) {
        release();
        method = CorrelationMethod::Disabled;
        return;
    }
    output = allocateZeroed<float>(static_cast<size_t>(lagCount));
    if (!output) {
        release();
        method = CorrelationMethod::Disabled;
        return;
    }
    lagCountOut = lagCount;
}

void AutocorrelationEngine::process(const float* samples, int32_t count)
{
    switch (method) {
    case CorrelationMethod::Direct:
        processDirect(samples);
        break;
    case CorrelationMethod::Fft:
        processFft(samples, count);
        break;
    default:
        break;
    }
}

void AutocorrelationEngine::trackMaxAbs(float value)
{
    // A NaN fails both comparisons and leaves the maximum unchanged, so a finite maxAbs does not
    // prove that every output value is finite.
    if (value > maxAbs) {
        maxAbs = value;
    } else if (value < -maxAbs) {
        maxAbs = -value;
    }
}

void AutocorrelationEngine::processDirect(const float* samples)
{
    const int32_t n = lagCount;
    if (n < 1) {
        return;
    }
    maxAbs = 0.0f;
    // The padding past 2n stays zero from configure().
    std::copy(samples, samples + 2 * n, widened.get());
    directKernel(widened.get(), n, output.get());
    // Comparing the stored floats gives the same maximum as comparing the
    // double sums: rounding to float is monotonic.
    for (int32_t lag = 0; lag < n; ++lag) {
        trackMaxAbs(output[lag]);
    }
}

void AutocorrelationEngine::processFft(const float* samples, int32_t count)
{
    const int32_t n = lagCount;
    if (n < 1) {
        return;
    }
    std::fill(output.get(), output.get() + n, 0.0f);
    std::fill(work.get(), work.get() + 2 * fftSize, 0.0f);
    maxAbs = 0.0f;
    // A negative count reads nothing. With samplesNeeded samples the upper half of the points
    // stays zero, which keeps products from wrapping around into the lags that are kept.
    const int32_t used = std::min(fftSize, std::max(count, 0));
    for (int32_t i = 0; i < used; ++i) {
        work[2 * i] = samples[i];
    }
    plan->transform(work.get(), false);
    for (int32_t k = 0; k < fftSize; ++k) {
        const float re = work[2 * k];
        const float im = work[2 * k + 1];
        // The squared magnitude drops the phase; the inverse transform of this power spectrum is
        // the autocorrelation.
        work[2 * k] = re * re + im * im;
        work[2 * k + 1] = 0.0f;
    }
    plan->transform(work.get(), true);
    for (int32_t lag = 0; lag < n; ++lag) {
        // The power spectrum of real input is real and symmetric, so the result lies in the real
        // parts and the imaginary parts hold only rounding error.
        output[lag] = work[2 * lag];
        trackMaxAbs(output[lag]);
    }
}

const float* AutocorrelationEngine::getResult(float& maxAbsOut) const
{
    maxAbsOut = maxAbs;
    return output.get();
}

}  // namespace tuner
