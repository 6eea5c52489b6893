// State of the loaded plug-in module, one copy per process that loads
// tuner.so, shared by every effect it creates. Set up when the module is
// loaded (a load-time constructor; a shared object has no DllMain). It holds
// constant tables only: whatever goes wrong for one effect stays with that
// effect.
#pragma once

#include "tuner/effect/SwitchValue.hpp"

namespace tuner {

constexpr int kProgramCount = 1;

// The preset of the analyzer's switch, per program: On.
extern SwitchValue switchPresets[kProgramCount];

// The factory names of the programs.
extern const char* const programNames[kProgramCount];

}  // namespace tuner
