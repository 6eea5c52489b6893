// The hand-over point between the audio thread and the user-interface thread.
//
// The audio thread pushes samples (pushSample); the analyzer stores them into
// a block of 2 x sampleRate / 25 Hz samples (3528 at 44100 Hz, 80 ms) and
// tracks their peak; once the block is full it drops samples until the
// user-interface thread has looked at it. The user-interface thread then
// calls analyze(): a block whose peak is below the level threshold becomes
// NoSignal; otherwise the Direct autocorrelation (1764 lags at 44100 Hz, the
// lowest frequency it resolves is 25 Hz) is computed and the state becomes
// Ready. restart() hands the buffer back to the audio thread.
//
// No locks. The 32-bit atomic state alone hands the buffer over: the audio
// thread touches the samples, the count and the peak only while Collecting
// (loaded with acquire; Full stored with release after the last sample), and
// the user-interface thread reads them only in Full and later states, and
// resets them before storing Collecting with release.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "tuner/analysis/standard/AutocorrelationEngine.hpp"

namespace tuner {

enum class AnalyzerState : int32_t {
    Inactive = 0,    // no buffer, samples are dropped
    Collecting = 1,  // the audio thread appends samples
    Full = 2,        // a whole block waits for analyze()
    Ready = 3,       // the block's autocorrelation is available
    NoSignal = 4,    // the block's peak was below the threshold
};

class PitchAnalyzer {
public:
    static constexpr float kLowestFrequencyHz = 25.0f;

    // levelThreshold: linear full-scale units; the tuner uses
    // kTunerLevelThreshold. The analyzer starts Inactive (no sample rate yet).
    explicit PitchAnalyzer(float levelThreshold);
    ~PitchAnalyzer();

    PitchAnalyzer(const PitchAnalyzer&) = delete;
    PitchAnalyzer& operator=(const PitchAnalyzer&) = delete;

    // --- Control thread; never concurrent with pushSample or the readout ---
    // Restarts (as start()) only when the rate differs from the current one;
    // an equal rate leaves collection in progress alone.
    void setSampleRate(float sampleRate);
    // (Re)allocates for the current rate and begins a new, empty block:
    // Collecting on success; Inactive for a rate that is not above 0, is not
    // a number, is too large, or when allocation fails.
    void start();
    // Releases the buffer and the engine's arrays; Inactive.
    void stop();

    // --- Audio thread: constant time, no allocation, no locks ---
    // Stores x while Collecting; drops it in every other state.
    void pushSample(float x);
    // The same as count calls of pushSample(block[i]), in one pass: stores
    // what fits while Collecting and drops the rest. A restart that arrives
    // from the user-interface thread during the call takes effect with the
    // next call, as it would had it come a moment later.
    void pushSamples(const float* block, int32_t count);

    // --- User-interface thread ---
    AnalyzerState getState() const { return state.load(std::memory_order_acquire); }
    float getSampleRate() const { return sampleRate; }
    // Full becomes NoSignal (peak below the threshold; a peak equal to it is
    // a signal) or Ready (autocorrelation computed). Other states: nothing.
    void analyze();
    // Empties the buffer and returns to Collecting from any state but
    // Inactive. From Collecting it discards the partial block: the caller
    // must then not push concurrently (the readout restarts only after Full).
    void restart();
    // In Ready: the autocorrelation, lag 0 first, its length and largest
    // |value|; valid until start(), stop(), a rate change or destruction.
    // In every other state: null, count 0, maxAbs 0.
    const float* getCorrelation(int32_t& count, float& maxAbs) const;

    // Block length in samples and lag count of the current configuration
    // (0 when Inactive).
    int32_t getSamplesNeeded() const { return samples ? samplesNeeded : 0; }
    int32_t getLagCount() const { return samples ? lags : 0; }
    float getLevelThreshold() const { return levelThreshold; }

private:
    void resetEngine();

    std::atomic<AnalyzerState> state{AnalyzerState::Inactive};
    float sampleRate = 0.0f;
    const float lowestFrequency = kLowestFrequencyHz;
    const float levelThreshold;
    AutocorrelationEngine engine{false};
    std::unique_ptr<float[]> samples;
    int32_t samplesNeeded = 0;
    int32_t collected = 0;  // audio thread while Collecting
    int32_t lags = 0;
    float peak = 0.0f;  // audio thread while Collecting

    static_assert(std::atomic<AnalyzerState>::is_always_lock_free,
                  "the audio thread must never wait on the state");
    static_assert(sizeof(AnalyzerState) == 4, "the state is a 32-bit value");
};

}  // namespace tuner
