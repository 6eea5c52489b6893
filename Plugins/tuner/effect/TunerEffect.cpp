#include "tuner/effect/TunerEffect.hpp"

#include <new>
#include <utility>

#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/TunerEditor.hpp"
#include "tuner/effect/ModuleState.hpp"
#include "vst2/VstStrings.hpp"

namespace tuner {

TunerEffect::TunerEffect(vst2::audioMasterCallback audioMaster)
    : TunerEffect(audioMaster, Identity{kUniqueId, "Tuner", 0},
                  createTunerAnalysis(kStandardAnalysisName))
{
    createEditor([this] { return new (std::nothrow) TunerEditor(this, &getCore()); });
}

TunerEffect::TunerEffect(vst2::audioMasterCallback audioMaster, const Identity& identity,
                         std::unique_ptr<TunerAnalysis> analysis,
                         std::unique_ptr<StrumAnalyzer> strum)
    : ParameterMap(audioMaster, kProgramCount, identity.parameterCount),
      identity(identity),
      analyzerModule(switchPresets, std::move(analysis), std::move(strum))
{
    chunk = nullptr;
    setNumInputs(1);
    setNumOutputs(1);
    setUniqueID(identity.uniqueId);
    canProcessReplacing(true);
    setProgram(0);
    analyzerModule.setAnalyzerSampleRate(getSampleRate());
    loadPresetOfAll();
}

TunerEffect::~TunerEffect()
{
    delete[] chunk;
    chunk = nullptr;
}

// The editor registers itself with the effect (setEditor) while it is being
// constructed. One that cannot show its window (no memory, no background
// image) is taken back and deleted, so the effect ends up with no editor and
// remembers the failure. The failure is this effect's alone: a host lives
// for hours and creates many instances, and a later one may well succeed.
void TunerEffect::createEditor(const std::function<TunerEditor*()>& make)
{
    TunerEditor* created = nullptr;
    try {
        created = make();
    } catch (...) {
        created = nullptr;
    }
    if (created != nullptr && created->isUsable())
        return;
    if (getEditor() != nullptr)
        setEditor(nullptr);
    delete created;
    editorFailed = true;
}

TunerEditor* TunerEffect::tunerEditor()
{
    // Only a TunerEditor (or an editor derived from it) ever registers with
    // this effect.
    return static_cast<TunerEditor*>(getEditor());
}

void TunerEffect::suspend()
{
    analyzerModule.stopAnalyzer();
}

void TunerEffect::resume()
{
    // The rate is set before the start, so collection begins at the host's current rate, which may
    // have changed while the effect was suspended.
    analyzerModule.setAnalyzerSampleRate(getSampleRate());
    analyzerModule.startAnalyzer();
    ParameterMap::resume();
}

void TunerEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    const float* input = inputs != nullptr ? inputs[0] : nullptr;
    float* output = outputs != nullptr ? outputs[0] : nullptr;
    const int32_t frames = input != nullptr && output != nullptr ? sampleFrames : 0;

    // The block's peak reaches the editor's level meter through the core.
    blockPeak = getCore().processBlock(input, output, frames);
}

void TunerEffect::setParameter(int32_t index, float value)
{
    Parameter* parameter = findParameter(index);
    if (parameter == nullptr)
        return;
    parameter->setValue(index, value);
    if (TunerEditor* editorOfEffect = tunerEditor())
        editorOfEffect->setParameter(index, value);
}

float TunerEffect::getParameter(int32_t index)
{
    Parameter* parameter = findParameter(index);
    return parameter != nullptr ? parameter->getValue(index) : 0.0f;
}

void TunerEffect::getParameterLabel(int32_t index, char* text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getLabel(index, text);
}

void TunerEffect::getParameterDisplay(int32_t index, char* text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getDisplay(index, text);
}

void TunerEffect::setProgram(int32_t program)
{
    // With one program only 0 gets past this test. Selecting it again puts the factory name back
    // over any name given through setProgramName.
    if (program < 0 || program >= kProgramCount)
        return;
    curProgram = program;
    vst2::copyString(programName, programNames[program], sizeof programName);
    selectProgramOfAll(program);
}

void TunerEffect::setProgramName(char* name)
{
    vst2::copyString(programName, name, sizeof programName);
}

void TunerEffect::getProgramName(char* name)
{
    vst2::copyString(name, programName, vst2::kVstMaxProgNameLen);
}

int32_t TunerEffect::getChunk(void** data, bool)
{
    *data = chunk;
    // The answer is the chunk's size in bytes, so the host sees a null pointer together with a
    // length of 0.
    return 0;
}

bool TunerEffect::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= kProgramCount)
        return false;
    // Reads the factory table, so a renamed current program is still listed here under its
    // original name.
    vst2::copyString(text, programNames[index], vst2::kVstMaxProgNameLen);
    return true;
}

// The name comes from identity and differs between the tuner effects, while the vendor and product
// strings below are the same for both.
bool TunerEffect::getEffectName(char* name)
{
    vst2::copyString(name, identity.effectName, vst2::kVstMaxEffectNameLen);
    return true;
}

bool TunerEffect::getVendorString(char* text)
{
    vst2::copyString(text, "ZUB s/w", vst2::kVstMaxVendorStrLen);
    return true;
}

bool TunerEffect::getProductString(char* text)
{
    vst2::copyString(text, "ZUB guitar tuner", vst2::kVstMaxProductStrLen);
    return true;
}

int32_t TunerEffect::getVendorVersion()
{
    return 1;
}

int32_t TunerEffect::getPlugCategory()
{
    return vst2::kPlugCategEffect;
}

}  // namespace tuner
