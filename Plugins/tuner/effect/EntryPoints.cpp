// The two names a VST 2.4 host looks up in a tuner module. Both create the
// module's effect (createModuleEffect) and answer its record, or null when
// the host is too old to answer audioMasterVersion, when there is no memory,
// or when this effect's editor cannot be created (the next call tries
// afresh).
//
// This file must be a source of the module itself: as a member of a static
// library nothing would reference it, and the linker would drop it.

#include "tuner/effect/ModuleEffect.hpp"
#include "tuner/effect/TunerEffect.hpp"
#include "vst2/AEffect.hpp"

// Exported by name: on Linux the only symbols of default visibility
// (tuner.map), on Windows the names listed in tuner.def.
#if defined(_WIN32)
#define TUNER_EXPORT
#else
#define TUNER_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TUNER_EXPORT vst2::AEffect* VSTPluginMain(vst2::audioMasterCallback audioMaster);

// Older hosts look for "main". A C++ function cannot be called that, so the
// alias carries the name as its assembler label.
TUNER_EXPORT vst2::AEffect* tunerLegacyMain(vst2::audioMasterCallback audioMaster) asm("main");

}  // extern "C"

namespace {

vst2::AEffect* createEffect(vst2::audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    if (audioMaster(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;

    tuner::TunerEffect* effect = tuner::createModuleEffect(audioMaster);
    if (effect == nullptr)
        return nullptr;
    if (effect->editorCreationFailed()) {
        delete effect;
        return nullptr;
    }
    return effect->getAeffect();
}

}  // namespace

vst2::AEffect* VSTPluginMain(vst2::audioMasterCallback audioMaster)
{
    // The border to the host: nothing may unwind into its C code.
    try {
        return createEffect(audioMaster);
    } catch (...) {
        return nullptr;
    }
}

vst2::AEffect* tunerLegacyMain(vst2::audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
