#include "tuner/effect/ModuleState.hpp"

namespace tuner {

SwitchValue switchPresets[kProgramCount];
const char* const programNames[kProgramCount] = {"Pgm. 1"};

namespace {

// Runs when the dynamic loader maps the module, before any entry point can
// be called: the state every effect of this module starts from.
__attribute__((constructor)) void initializeModuleState()
{
    for (SwitchValue& preset : switchPresets)
        preset = SwitchValue(1);
}

}  // namespace

}  // namespace tuner
