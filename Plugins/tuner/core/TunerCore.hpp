// The one path from audio blocks to what a tuner's display shows, under
// every front end: the VST effect and its editor, the LV2 plug-in, and
// tuner-cli. It owns the analysis, the input level since the last readout
// (a PeakHold) and the frequency on display (the readout's smoothing
// state); the front ends only decide when a readout runs and where its
// result goes: the VST editor's idle, the LV2 worker, tuner-cli's loop on
// audio time (ReadoutSchedule).
//
// Every reading is also named as the instrument tuner names it (the
// nearest note of the temperament, or the nearest string of the tuning):
// ReadoutResult::instrument. The instrument is rebuilt on the readout thread
// when the choice, the definition or the reference changed.
//
// A core given a strum analysis also reads every string of the tuning at
// once while the choice's strum mode is on and the tuning has at most
// kMostStrumStrings strings: ReadoutResult::strum, beside the single note.
//
// Threads:
//   control thread   the constructor, setSampleRate, start, stop; never
//                    while processBlock or readout runs;
//   audio thread     processBlock and reportInputLevel: no allocation, no
//                    lock, no system call;
//   readout thread   readout, clearShownFrequency, getShownFrequency: one
//                    thread at a time (the editor's, the worker's), never
//                    concurrent with itself;
//   any thread       the reference pitch, the instrument choice,
//                    getInputLevel.
#pragma once

#include <cstdint>
#include <memory>

#include <atomic>
#include <optional>

#include "tuner/analysis/display/Instrument.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/PeakHold.hpp"
#include "tuner/analysis/display/StrumAnalyzer.hpp"
#include "tuner/analysis/display/TunerAnalysis.hpp"

namespace tuner {

class TunerCore {
public:
    // analysis: not null, idle (as the factory makes it). strum: null, or
    // an idle strum analysis for a core that reads strums.
    explicit TunerCore(std::unique_ptr<TunerAnalysis> analysis,
                       std::unique_ptr<StrumAnalyzer> strum = nullptr);
    TunerCore(const TunerCore&) = delete;
    TunerCore& operator=(const TunerCore&) = delete;

    // --- Control thread ---
    // Restarts the analysis only when the rate differs from its own.
    void setSampleRate(float sampleRateHz);
    // A tuning or temperament no choice names (custom text, a Scala file):
    // readouts name against it until the next setInstrumentChoice. The
    // strum mode stays the choice's.
    void setInstrumentDefinition(InstrumentDefinition definition);
    // (Re)allocates the analysis for its rate and collects afresh; may allocate.
    void start();
    // Releases the analysis's buffers; readouts then say "Not" / "Active".
    void stop();

    // --- Audio thread ---
    // Hands frames samples to the analysis, copies them to passThrough when
    // it is not null (it may be input itself), and raises the input level to
    // the block's peak. Answers that peak (0 for no frames, or a null input).
    float processBlock(const float* input, float* passThrough, int32_t frames);
    // Raises the input level to peak when it is larger; a NaN changes nothing.
    void reportInputLevel(float peak) { inputLevel.report(peak); }

    // --- Readout thread ---
    // One readout: takes the input level (which starts again from 0) and
    // runs the analysis's readout, which may update the frequency shown.
    ReadoutResult readout();
    // A readout of the given input level, which the caller has taken itself
    // (the LV2 worker, whose level travels with its request).
    ReadoutResult readout(float inputLevelTaken);
    // Nothing is shown any more: the next reading starts unsmoothed.
    void clearShownFrequency() { shownFrequency = 0.0f; }
    // The frequency on display in Hz, 0 when none.
    float getShownFrequency() const { return shownFrequency; }
    // The instrument the last readout named against; null before the first.
    const Instrument* getInstrument() const { return instrument ? &*instrument : nullptr; }

    // --- Any thread ---
    // The largest block peak since the last readout, left as it is.
    float getInputLevel() const { return inputLevel.current(); }
    // Takes the input level, leaving 0 behind.
    float takeInputLevel() { return inputLevel.take(); }
    // A4 in Hz, taken into 400..480; the next readout names against it.
    void setReferencePitch(float referenceHz) { analysis->setReferencePitch(referenceHz); }
    float getReferencePitch() const { return analysis->getReferencePitch(); }
    // Tuning, capo, temperament, key and display; the next readout names
    // against them (a definition set before is dropped).
    void setInstrumentChoice(const InstrumentChoice& choice);
    InstrumentChoice getInstrumentChoice() const;

    bool readsStrums() const { return strum != nullptr; }
    TunerAnalysis& getAnalysis() { return *analysis; }
    const TunerAnalysis& getAnalysis() const { return *analysis; }

private:
    // Readout thread: rebuilds the instrument when something it depends on
    // changed, and names a reading with it.
    void updateInstrument();
    void nameAsInstrument(ReadoutResult& result) const;
    void readStrum(ReadoutResult& result);
    // Any thread: the choice's strum mode is on.
    bool strumIsOn() const;

    const std::unique_ptr<TunerAnalysis> analysis;
    const std::unique_ptr<StrumAnalyzer> strum;
    PeakHold inputLevel;
    float shownFrequency = 0.0f;  // readout thread

    // The choice, packed; kDefinitionInUse when the definition below is the
    // instrument instead.
    static constexpr uint32_t kDefinitionInUse = 1u << 31;
    std::atomic<uint32_t> packedChoice;
    std::atomic<uint32_t> instrumentChanges{0};      // counts every setting of either
    std::optional<InstrumentDefinition> definition;  // control thread

    // Readout thread.
    std::optional<Instrument> instrument;
    uint32_t instrumentBuiltAtChange = 0;
    float instrumentReferenceHz = 0.0f;
    bool instrumentRebuilt = false;  // since the strum analysis was configured
    bool strumConfigured = false;
};

}  // namespace tuner
