// tuner.so: the tuner with its standard analysis.
#include <new>

#include "tuner/effect/ModuleEffect.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace tuner {

TunerEffect* createModuleEffect(vst2::audioMasterCallback audioMaster)
{
    return new (std::nothrow) TunerEffect(audioMaster);
}

}  // namespace tuner
