// The effect base that lets an effect describe its host-visible parameters
// as Parameter objects: a registry from VST parameter index to parameter, a
// list of the same parameters in insertion order, and the current program's
// name. Neither container owns its parameters. The routing of the host's
// parameter requests through findParameter is the derived effect's.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tuner/effect/Parameter.hpp"
#include "vst2/AudioEffectX.hpp"

namespace tuner {

class ParameterMap : public vst2::AudioEffectX {
public:
    ParameterMap(vst2::audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Releases the containers; destroys no parameter.
    ~ParameterMap() override;

    // Exact lookup in the registry, null where the index is not registered.
    Parameter* findParameter(int32_t index) const;

protected:
    // selectProgram(program) on every listed parameter, in list order.
    void selectProgramOfAll(int32_t program);
    // loadPreset() on every listed parameter, in list order.
    void loadPresetOfAll();

    // The current program's name: at most 23 characters and a terminator.
    // Empty until the derived effect names its program.
    char programName[vst2::kVstMaxProgNameLen] = {};
    std::map<int32_t, Parameter*> registry;
    std::vector<Parameter*> parameterList;  // null entries are skipped
};

}  // namespace tuner
