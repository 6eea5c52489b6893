// One way of turning the tuner's input into its display. The plug-ins,
// tuner-cli and every other front end drive an analysis through this
// interface only, so each of them shows whichever analysis it was given
// through one display path: the ReadoutResult.
//
// Threads, as for the analyzers behind it:
//   control thread   setSampleRate, start, stop (never during feedBlock or
//                    runReadout);
//   audio thread     feedBlock: no allocation, no lock, no system call;
//   readout thread   runReadout (the editor's idle, or tuner-cli's loop).
// The reference pitch may be set from any thread at any time; the next
// readout names its notes against it.
#pragma once

#include <atomic>
#include <cstdint>

#include "tuner/analysis/display/ReadoutResult.hpp"
#include "tuner/analysis/display/ReferencePitch.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"

namespace tuner {

// The names of the analyses, as front ends show and take them.
inline constexpr const char* kStandardAnalysisName = "standard";
inline constexpr const char* kPreciseAnalysisName = "precise";

class TunerAnalysis {
public:
    TunerAnalysis() = default;
    virtual ~TunerAnalysis() = default;
    TunerAnalysis(const TunerAnalysis&) = delete;
    TunerAnalysis& operator=(const TunerAnalysis&) = delete;

    // The name front ends show and take: one of the names above.
    virtual const char* name() const = 0;

    // --- Control thread ---
    // Restarts collection only when the rate differs from the current one.
    virtual void setSampleRate(float sampleRateHz) = 0;
    // (Re)allocates everything for the current rate and starts collecting.
    virtual void start() = 0;
    // Releases the buffers; the readouts then say "Not" / "Active".
    virtual void stop() = 0;

    // --- Audio thread ---
    // Hands frames samples to the analysis and copies them to passThrough
    // when it is not null (it may be block itself). Answers the block's
    // largest |sample| for the level meter, 0 for no frames.
    virtual float feedBlock(const float* block, int32_t frames, float* passThrough) = 0;

    // --- Readout thread ---
    // The display for now: inputLevel (the largest block peak since the last
    // readout) drives the meter. shownFrequency is the frequency on display
    // (0 when none); the analysis updates it, and a caller that clears the
    // display sets it to 0, after which the next reading starts afresh.
    virtual ReadoutResult runReadout(float inputLevel, float& shownFrequency) = 0;

    // --- Any thread ---
    // Takes the reference pitch (A4) into the range 400..480 Hz.
    void setReferencePitch(float referenceHz)
    {
        referencePitch.store(clampReferencePitch(referenceHz), std::memory_order_relaxed);
    }
    float getReferencePitch() const { return referencePitch.load(std::memory_order_relaxed); }

private:
    std::atomic<float> referencePitch{kDefaultReferenceHz};
    static_assert(std::atomic<float>::is_always_lock_free,
                  "the audio thread may set the reference through automation");
};

}  // namespace tuner
