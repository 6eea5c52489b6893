/*
 * Stores the reference pitch as a normalised float per program and converts it to hertz when it is
 * read. Construction, a program change, a preset load and a new value all end in apply, which
 * hands the current program's pitch to the analysis. Typed text is parsed first and then takes the
 * same route through setValue.
 */
#include "tuner/effect/ReferenceParameter.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tuner/analysis/display/TunerAnalysis.hpp"
#include "vst2/AEffect.hpp"
#include "vst2/VstStrings.hpp"

namespace tuner {
namespace {

constexpr float kSpanHz = kHighestReferenceHz - kLowestReferenceHz;

// The name takes ten bytes with its terminator, two more than the eight the
// interface names for parameter strings. Hosts hand over buffers of 32 bytes
// and more for names (longer names are everywhere), and the name is what
// users see on the host's generic controls; display and label stay within
// eight bytes.
constexpr char kName[] = "Reference";

}  // namespace

ReferenceParameter::ReferenceParameter(TunerAnalysis& analysis) : analysis(analysis)
{
    // Each program gets its preset before apply reads one, because the class gives these atomics
    // no initial value.
    for (std::atomic<float>& value : values)
        value.store(valueOf(kDefaultReferenceHz), std::memory_order_relaxed);
    apply();
}

float ReferenceParameter::hertzOf(float value)
{
    return kLowestReferenceHz + value * kSpanHz;
}

float ReferenceParameter::valueOf(float hertz)
{
    // Does not clamp: 442 Hz gives 42 / 80 = 0.525, but 390 Hz gives -0.125. setValue limits what
    // gets stored.
    return (hertz - kLowestReferenceHz) / kSpanHz;
}

float ReferenceParameter::referenceHz() const
{
    return hertzOf(values[currentProgram].load(std::memory_order_relaxed));
}

void ReferenceParameter::apply()
{
    analysis.setReferencePitch(referenceHz());
}

void ReferenceParameter::selectProgram(int32_t program)
{
    if (program < 0 || program >= kProgramCount)
        return;
    currentProgram = program;
    apply();
}

void ReferenceParameter::loadPreset()
{
    values[currentProgram].store(valueOf(kDefaultReferenceHz), std::memory_order_relaxed);
    apply();
}

void ReferenceParameter::setValue(int32_t index, float value)
{
    // NaN is turned away before the clamp, since fmax(NaN, 0) answers 0 and would set the
    // reference to 400 Hz.
    if (valueNumberOf(index) != 0 || std::isnan(value))
        return;
    values[currentProgram].store(std::fmin(std::fmax(value, 0.0f), 1.0f),
                                 std::memory_order_relaxed);
    apply();
}

float ReferenceParameter::getValue(int32_t index)
{
    return valueNumberOf(index) == 0 ? values[currentProgram].load(std::memory_order_relaxed)
                                     : 0.0f;
}

void ReferenceParameter::getName(int32_t index, char* text)
{
    vst2::copyString(text, valueNumberOf(index) == 0 ? kName : "", sizeof kName);
}

void ReferenceParameter::getDisplay(int32_t index, char* text)
{
    // Stays empty for an index that is not mapped here. A stored value lies in 0..1, so the
    // longest text is like "480.0", six bytes with its terminator.
    char shown[16] = "";
    if (valueNumberOf(index) == 0)
        std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(hertzOf(getValue(index))));
    vst2::copyString(text, shown, vst2::kVstMaxParamStrLen);
}

void ReferenceParameter::getLabel(int32_t index, char* text)
{
    vst2::copyString(text, valueNumberOf(index) == 0 ? "Hz" : "", vst2::kVstMaxParamStrLen);
}

int32_t ReferenceParameter::string2parameter(int32_t index, const char* text)
{
    if (valueNumberOf(index) != 0)
        return 0;
    char* end = nullptr;
    const float hertz = std::strtof(text, &end);
    // Spaces are skipped only after a number was read; end still equal to text is how the checks
    // below recognise that there was none.
    while (end != text && *end == ' ')
        ++end;
    // For "442.5 Hz" end now stands on the H and the text is accepted; "442 Hzz" fails at end[2].
    // The tests run left to right, so none reads past the terminator.
    const bool unitOnly =
        end != text && (*end == '\0' || (end[0] == 'H' && end[1] == 'z' && end[2] == '\0'));
    // A pitch out of range is refused here, where setValue alone would pull it to the nearest end.
    if (end == text || !unitOnly || !isReferencePitch(hertz))
        return 0;
    setValue(index, valueOf(hertz));
    return 1;
}

}  // namespace tuner
