/*
 * Finds parameters by host index in the registry and broadcasts program changes and preset loads
 * over the list. A derived effect fills the two separately: a parameter missing from the list gets
 * no broadcasts, one missing from the registry is never found by index.
 */
#include "tuner/effect/ParameterMap.hpp"

namespace tuner {

ParameterMap::ParameterMap(vst2::audioMasterCallback audioMaster, int32_t numPrograms,
                           int32_t numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{}

ParameterMap::~ParameterMap() = default;

Parameter* ParameterMap::findParameter(int32_t index) const
{
    const auto found = registry.find(index);
    return found != registry.end() ? found->second : nullptr;
}

void ParameterMap::selectProgramOfAll(int32_t program)
{
    for (Parameter* parameter : parameterList)
        if (parameter != nullptr)
            parameter->selectProgram(program);
}

void ParameterMap::loadPresetOfAll()
{
    for (Parameter* parameter : parameterList)
        if (parameter != nullptr)
            parameter->loadPreset();
}

}  // namespace tuner
