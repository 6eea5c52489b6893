// The effect a plug-in module creates: tuner.so a TunerEffect, tuner-precise.so
// a PreciseTunerEffect. Each module defines this function in a source of its
// own; the entry points (EntryPoints.cpp) are the same for both.
#pragma once

#include "vst2/AEffect.hpp"

namespace tuner {

class TunerEffect;

// A new effect of this module, or null when there is no memory. May throw.
TunerEffect* createModuleEffect(vst2::audioMasterCallback audioMaster);

}  // namespace tuner
