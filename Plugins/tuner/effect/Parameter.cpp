/*
 * Fallback answers for parameters that take no text and have no name or label, and the lookup from
 * host index to value number.
 */
#include "tuner/effect/Parameter.hpp"

#include "vst2/AEffect.hpp"
#include "vst2/VstStrings.hpp"

namespace tuner {

int32_t Parameter::string2parameter(int32_t, const char*)
{
    return 0;
}

intptr_t Parameter::vendorSpecific(int32_t, intptr_t, void*, float)
{
    return 0;
}

void Parameter::getName(int32_t, char* text)
{
    vst2::copyString(text, "", vst2::kVstMaxParamStrLen);
}

void Parameter::getLabel(int32_t, char* text)
{
    vst2::copyString(text, "", vst2::kVstMaxParamStrLen);
}

// Uses find rather than operator[], which would insert an unmapped index as value number 0 and so
// make it look valid.
int32_t Parameter::valueNumberOf(int32_t index) const
{
    const auto found = indexMap.find(index);
    return found != indexMap.end() ? found->second : -1;
}

}  // namespace tuner
