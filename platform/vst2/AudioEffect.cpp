/*
 * Connects the C record a VST 2.4 host holds to a C++ object. The constructor points the record's
 * entries at static trampolines and stores the object in it; a host call that needs the effect
 * finds it again through effectOf and runs a virtual operation, with exceptions stopped at that
 * border. Opcodes pass to dispatcher, which hands the editor ones to dispatchEditor. Requests the
 * other way leave through callHost, which gives the host the same record. The effect owns its
 * editor and, on effClose, deletes itself.
 */
#include "vst2/AudioEffect.hpp"

#include <cmath>
#include <cstring>

#include "vst2/AEffEditor.hpp"
#include "vst2/VstStrings.hpp"

namespace vst2 {

namespace {

// The effect behind a record, or null for a record that is not one of ours
// (a null pointer, or a host passing garbage).
AudioEffect* effectOf(AEffect* e)
{
    // The magic is tested before object is read, so a record with another magic never has its
    // object cast. A non-null e must still point to readable memory.
    if (e == nullptr || e->magic != kEffectMagic)
        return nullptr;
    // The constructor stored an AudioEffect pointer, so the cast back from void must name exactly
    // that type; a derived class may start at another address.
    return static_cast<AudioEffect*>(e->object);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // Also zeroes what nothing below sets: the reserved fields, user, initialDelay and future.
    // This works only while AEffect stays plain data.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = 0;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingClass;
    // Filled in even while effFlagsCanDoubleReplacing is clear, so a host that calls it anyway
    // reaches a function and not a null pointer.
    cEffect.processDoubleReplacing = processDoubleReplacingClass;
}

AudioEffect::~AudioEffect()
{
    // The derived parts of the effect are already destroyed here, so a virtual call an editor's
    // destructor makes on the effect reaches only AudioEffect's own versions.
    delete editor;
    editor = nullptr;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        // Must come before the delete: inside the base destructor a virtual close would no longer
        // reach the derived override. After the delete only the constant is returned, and no
        // member may be read.
        close();
        delete this;
        return 1;
    case effSetProgram:
        // The range is tested on the full-width value before it is narrowed. With 4 programs, 0 to
        // 3 pass and 4 or -1 is ignored; with 0 programs nothing passes.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        // Only the buffer is checked here and in the next two cases. The index goes through as the
        // host sent it, so an override must test its range.
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        // NaN and infinity are no rate at all; keep the last one.
        if (std::isfinite(opt))
            setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
        return dispatchEditor(opcode, ptr);
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // A non-zero index becomes isPreset = true, here and in effSetChunk.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // The size is bounded before the cast to 32 bits: 4294967297 would otherwise arrive as 1.
        // An empty or negative size is refused too, so setChunk sees a positive byteSize.
        if (ptr == nullptr || value <= 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEditor(int32_t opcode, void* ptr)
{
    // Without an editor all four editor opcodes answer 0, and the calls below need no further
    // check.
    if (editor == nullptr)
        return 0;
    switch (opcode) {
    case effEditGetRect:
        if (ptr == nullptr)
            return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // Window id 0 is no window: there is nothing to open into.
        if (ptr == nullptr)
            return 0;
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    default:
        return 0;
    }
}

void AudioEffect::processDoubleReplacing(double**, double**, int32_t) {}

void AudioEffect::setParameter(int32_t, float) {}

float AudioEffect::getParameter(int32_t)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The value is set before the host is told, so a host that reads the parameter back during the
    // callback meets the state after the change. The host gets the value passed in, not one
    // re-read through getParameter.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char*) {}

void AudioEffect::getProgramName(char* name)
{
    copyString(name, "", kVstMaxProgNameLen);
}

void AudioEffect::getParameterLabel(int32_t, char* text)
{
    copyString(text, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterDisplay(int32_t, char* text)
{
    copyString(text, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterName(int32_t, char* text)
{
    copyString(text, "", kVstMaxParamStrLen);
}

int32_t AudioEffect::getChunk(void** data, bool)
{
    *data = nullptr;
    // The pointer was cleared as well, so a host that ignores the size finds null and no stale
    // address.
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // The old editor is not deleted, so the caller must fetch it with getEditor beforehand or lose
    // the pointer. The flag follows the pointer, which keeps the record in step with what
    // dispatchEditor can serve.
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

int32_t AudioEffect::getMasterVersion()
{
    const intptr_t version = callHost(audioMasterVersion);
    // An answer of 0 is read as version 1. Since callHost also gives 0 without a host, the result
    // is 1 in that case too.
    return version != 0 ? static_cast<int32_t>(version) : 1;
}

int32_t AudioEffect::getCurrentUniqueId()
{
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

bool AudioEffect::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffect::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    // The host gets the address of the member record, the same one getAeffect returns, so it can
    // tell which effect is calling.
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    // Touches only the bits in flag: clearing effFlagsHasEditor (1) from flags 17 leaves 16,
    // effFlagsCanReplacing.
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

// The trampolines are the border to the host: nothing thrown inside an
// effect may unwind into host code, which is C and has no handler.

intptr_t AudioEffect::dispatchEffectClass(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                          void* ptr, float opt)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return 0;
    try {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        // The host cannot tell this 0 from the answer to an unknown opcode.
        return 0;
    }
}

float AudioEffect::getParameterClass(AEffect* e, int32_t index)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return 0.0f;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

void AudioEffect::setParameterClass(AEffect* e, int32_t index, float value)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return;
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

// The deprecated accumulating entry: this layer offers no accumulating
// processing, so a host that still calls it gets its outputs left as they are.
void AudioEffect::processClass(AEffect*, float**, float**, int32_t) {}

void AudioEffect::processReplacingClass(AEffect* e, float** inputs, float** outputs,
                                        int32_t sampleFrames)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return;
    try {
        effect->processReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
}

void AudioEffect::processDoubleReplacingClass(AEffect* e, double** inputs, double** outputs,
                                              int32_t sampleFrames)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return;
    try {
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
}

}  // namespace vst2
