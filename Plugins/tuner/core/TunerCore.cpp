#include "tuner/core/TunerCore.hpp"

#include <utility>

namespace tuner {

TunerCore::TunerCore(std::unique_ptr<TunerAnalysis> analysisToRun,
                     std::unique_ptr<StrumAnalyzer> strumToRun)
    : analysis(std::move(analysisToRun)),
      strum(std::move(strumToRun)),
      packedChoice(packInstrumentChoice(InstrumentChoice{}))
{}

void TunerCore::setSampleRate(float sampleRateHz)
{
    analysis->setSampleRate(sampleRateHz);
    if (strum)
        strum->setSampleRate(sampleRateHz);
}

void TunerCore::start()
{
    analysis->start();
    if (strum)
        strum->start();
}

void TunerCore::stop()
{
    analysis->stop();
    if (strum)
        strum->stop();
}

void TunerCore::setInstrumentDefinition(InstrumentDefinition newDefinition)
{
    definition = std::move(newDefinition);
    packedChoice.fetch_or(kDefinitionInUse, std::memory_order_release);
    instrumentChanges.fetch_add(1, std::memory_order_release);
}

void TunerCore::setInstrumentChoice(const InstrumentChoice& choice)
{
    // The same choice again changes nothing, so a front end may hand over
    // its ports' values at every block without the readout rebuilding.
    const uint32_t packed = packInstrumentChoice(choice);
    if (packedChoice.exchange(packed, std::memory_order_acq_rel) != packed)
        instrumentChanges.fetch_add(1, std::memory_order_release);
}

InstrumentChoice TunerCore::getInstrumentChoice() const
{
    return unpackInstrumentChoice(packedChoice.load(std::memory_order_acquire) & ~kDefinitionInUse);
}

float TunerCore::processBlock(const float* input, float* passThrough, int32_t frames)
{
    const float peak = analysis->feedBlock(input, frames, passThrough);
    // Fed whether or not strums are read, so that turning them on finds
    // the recent input and no gap in it.
    if (strum)
        strum->feedBlock(input, frames);
    inputLevel.report(peak);
    return peak;
}

ReadoutResult TunerCore::readout()
{
    return readout(inputLevel.take());
}

ReadoutResult TunerCore::readout(float inputLevelTaken)
{
    ReadoutResult result = analysis->runReadout(inputLevelTaken, shownFrequency);
    const bool readsStrum = strum && strumIsOn();
    if (result.kind == ReadoutKind::Reading || readsStrum)
        updateInstrument();
    if (result.kind == ReadoutKind::Reading)
        nameAsInstrument(result);
    if (readsStrum)
        readStrum(result);
    return result;
}

bool TunerCore::strumIsOn() const
{
    const uint32_t packed = packedChoice.load(std::memory_order_relaxed);
    return unpackInstrumentChoice(packed & ~kDefinitionInUse).strum == StrumMode::On;
}

void TunerCore::readStrum(ReadoutResult& result)
{
    const TuningTargets* targets = instrument ? instrument->targets() : nullptr;
    if (!targets || targets->targets().size() > std::size_t(kMostStrumStrings))
        return;
    // The strum analysis's strings change on this thread only, while the
    // audio thread goes on feeding it.
    if (instrumentRebuilt || !strumConfigured) {
        strumConfigured = strum->configure(*targets);
        instrumentRebuilt = false;
    }
    if (!strumConfigured)
        return;
    strum->runReadout(result.strum);
    result.hasStrumReading = true;
}

void TunerCore::updateInstrument()
{
    const uint32_t changes = instrumentChanges.load(std::memory_order_acquire);
    const float referenceHz = getReferencePitch();
    if (instrument && changes == instrumentBuiltAtChange && referenceHz == instrumentReferenceHz)
        return;
    const uint32_t packed = packedChoice.load(std::memory_order_acquire);
    const bool useDefinition = (packed & kDefinitionInUse) != 0 && definition;
    const InstrumentDefinition chosen =
        useDefinition ? *definition
                      : InstrumentDefinition::fromChoice(unpackInstrumentChoice(packed));
    ValueOrMessage<Instrument> built = Instrument::build(chosen, referenceHz);
    // The reference is always in range here, so a refusal cannot happen;
    // the instrument shown before then stays.
    if (built) {
        instrument = std::move(built.value);
        instrumentRebuilt = true;
    }
    instrumentBuiltAtChange = changes;
    instrumentReferenceHz = referenceHz;
}

void TunerCore::nameAsInstrument(ReadoutResult& result) const
{
    result.hasInstrumentReading =
        instrument && instrument->name(result.note.frequencyHz, result.instrument);
}

}  // namespace tuner
