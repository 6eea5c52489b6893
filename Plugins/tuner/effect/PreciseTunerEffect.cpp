#include "tuner/effect/PreciseTunerEffect.hpp"

#include <new>

#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"

namespace tuner {

PreciseTunerEffect::PreciseTunerEffect(vst2::audioMasterCallback audioMaster)
    : TunerEffect(audioMaster, Identity{kUniqueId, "Tuner Precise", 1},
                  createTunerAnalysis(kPreciseAnalysisName)),
      reference(getAnalysis())
{
    reference.mapIndex(kReferenceIndex, 0);
    registry[kReferenceIndex] = &reference;
    parameterList.push_back(&reference);
    // The effect keeps no instrument settings of its own: the editor keeps
    // them in the core.
    createEditor(
        [this] { return new (std::nothrow) PreciseTunerEditor(this, &getCore(), nullptr); });
}

void PreciseTunerEffect::getParameterName(int32_t index, char* text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getName(index, text);
}

bool PreciseTunerEffect::canParameterBeAutomated(int32_t index)
{
    return findParameter(index) != nullptr;
}

bool PreciseTunerEffect::string2parameter(int32_t index, char* text)
{
    Parameter* parameter = findParameter(index);
    return parameter != nullptr && parameter->string2parameter(index, text) != 0;
}

}  // namespace tuner
