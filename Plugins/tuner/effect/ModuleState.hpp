// State of the loaded plug-in module, one copy per process that loads
// tuner.so (tuner.dll), shared by every effect it creates. Set up when the
// module is loaded, by a load-time constructor (a shared object has no
// DllMain; in the DLL the C runtime runs it before DllMain). It holds
// constant tables only: whatever goes wrong for one effect stays with that
// effect. The DLL's instance handle goes to the editor's kit
// (DllMain.cpp).
#pragma once

#include "tuner/effect/SwitchValue.hpp"

namespace tuner {

constexpr int kProgramCount = 1;

// The preset of the analyzer's switch, per program: On.
extern SwitchValue switchPresets[kProgramCount];

// The factory names of the programs.
extern const char* const programNames[kProgramCount];

}  // namespace tuner
