/*
 * Collects one block of samples, checks its level and runs the autocorrelation on it, with an
 * atomic state deciding which step may happen next. Pushing fills the block and moves Collecting
 * to Full, analyze() moves Full to NoSignal or Ready, and restart() reopens collection. The buffer
 * and engine are replaced only by start() and stop(), which first set Inactive.
 */
#include "tuner/analysis/standard/PitchAnalyzer.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace tuner {

PitchAnalyzer::PitchAnalyzer(float threshold) : levelThreshold(threshold)
{
    // The rate is still 0 here, so this leaves the analyzer Inactive until setSampleRate()
    // supplies one.
    start();
}

PitchAnalyzer::~PitchAnalyzer()
{
    state.store(AnalyzerState::Inactive, std::memory_order_release);
    samples.reset();
    resetEngine();
}

void PitchAnalyzer::resetEngine()
{
    int32_t ignoredSamples = 0;
    int32_t ignoredLags = 0;
    // Configuring as Disabled is what frees the engine's arrays. The sizes go to throwaway
    // variables, leaving samplesNeeded and lags as they were; their getters test the buffer
    // instead.
    engine.configure(CorrelationMethod::Disabled, sampleRate, lowestFrequency, ignoredSamples,
                     ignoredLags);
}

void PitchAnalyzer::setSampleRate(float rate)
{
    if (rate != sampleRate) {
        sampleRate = rate;
        start();
    }
}

void PitchAnalyzer::start()
{
    state.store(AnalyzerState::Inactive, std::memory_order_release);
    samples.reset();
    resetEngine();
    if (!(sampleRate > 0.0f) || lowestFrequency < kLowestFrequencyHz) {
        return;
    }
    engine.configure(CorrelationMethod::Direct, sampleRate, lowestFrequency, samplesNeeded, lags);
    // The engine falls back to Disabled when it refuses the rate or cannot allocate, so any method
    // but Direct means failure.
    if (engine.getMethod() != CorrelationMethod::Direct) {
        return;
    }
    samples.reset(new (std::nothrow) float[static_cast<size_t>(samplesNeeded)]());
    if (!samples) {
        resetEngine();
        return;
    }
    // Count and peak must be reset before the release store below, which makes them visible to the
    // thread that loads Collecting.
    collected = 0;
    peak = 0.0f;
    state.store(AnalyzerState::Collecting, std::memory_order_release);
}

void PitchAnalyzer::stop()
{
    state.store(AnalyzerState::Inactive, std::memory_order_release);
    samples.reset();
    resetEngine();
}

void PitchAnalyzer::pushSample(float x)
{
    if (state.load(std::memory_order_acquire) != AnalyzerState::Collecting) {
        return;
    }
    const float magnitude = std::fabs(x);
    if (magnitude > peak) {  // false for NaN: a NaN never becomes the peak
        peak = magnitude;
    }
    samples[collected] = x;
    ++collected;
    if (collected >= samplesNeeded) {
        state.store(AnalyzerState::Full, std::memory_order_release);
    }
}

void PitchAnalyzer::pushSamples(const float* block, int32_t count)
{
    if (count <= 0 || state.load(std::memory_order_acquire) != AnalyzerState::Collecting) {
        return;
    }
    // Positive here, because reaching samplesNeeded always leaves Collecting. With 3400 of 3528
    // collected, a block of 512 stores 128 samples and drops 384.
    const int32_t stored = std::min(count, samplesNeeded - collected);
    float* destination = samples.get() + collected;
    float blockPeak = peak;
    for (int32_t i = 0; i < stored; ++i) {
        const float magnitude = std::fabs(block[i]);
        // Written as a select so that it vectorises; false for NaN, as above.
        blockPeak = magnitude > blockPeak ? magnitude : blockPeak;
        destination[i] = block[i];
    }
    peak = blockPeak;
    collected += stored;
    if (collected >= samplesNeeded) {
        state.store(AnalyzerState::Full, std::memory_order_release);
    }
}

void PitchAnalyzer::analyze()
{
    if (state.load(std::memory_order_acquire) != AnalyzerState::Full) {
        return;
    }
    if (peak < levelThreshold) {
        state.store(AnalyzerState::NoSignal, std::memory_order_release);
        return;
    }
    engine.process(samples.get(), collected);
    // Stored after process() returns, so a reader that sees Ready finds a finished function.
    state.store(AnalyzerState::Ready, std::memory_order_release);
}

void PitchAnalyzer::restart()
{
    // An Inactive analyzer may have no buffer; storing Collecting would let a push write through a
    // null pointer.
    if (state.load(std::memory_order_acquire) == AnalyzerState::Inactive) {
        return;
    }
    collected = 0;
    peak = 0.0f;
    state.store(AnalyzerState::Collecting, std::memory_order_release);
}

const float* PitchAnalyzer::getCorrelation(int32_t& count, float& maxAbs) const
{
    if (state.load(std::memory_order_acquire) != AnalyzerState::Ready) {
        count = 0;
        maxAbs = 0.0f;
        return nullptr;
    }
    count = lags;
    return engine.getResult(maxAbs);
}

}  // namespace tuner
