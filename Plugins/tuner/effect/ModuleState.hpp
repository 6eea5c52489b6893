// State of the loaded plug-in module, one copy per process that loads
// tuner.so, shared by every effect it creates. Set up when the module is
// loaded (a load-time constructor; a shared object has no DllMain).
#pragma once

#include <atomic>

#include "tuner/effect/SwitchValue.hpp"

namespace tuner {

constexpr int kProgramCount = 1;

// Set by the effect when its editor cannot be created, and never cleared:
// from then on every entry-point call answers null. Atomic because hosts
// may create effects on more than one thread.
extern std::atomic<bool> editorCreationFailed;

// The preset of the analyzer's switch, per program: On.
extern SwitchValue switchPresets[kProgramCount];

// The factory names of the programs.
extern const char* const programNames[kProgramCount];

}  // namespace tuner
