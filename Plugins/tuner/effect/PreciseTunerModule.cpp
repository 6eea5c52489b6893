// tuner-precise.so: the tuner with the precise analysis.
#include <new>

#include "tuner/effect/ModuleEffect.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"

namespace tuner {

TunerEffect* createModuleEffect(vst2::audioMasterCallback audioMaster)
{
    return new (std::nothrow) PreciseTunerEffect(audioMaster);
}

}  // namespace tuner
