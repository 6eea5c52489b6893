/*
 * Adds the version 2 opcodes on top of AudioEffect. The record's trampoline calls the virtual
 * dispatcher, which lands here first; the switch unpacks index, value, ptr and opt into typed
 * arguments for one virtual operation each, and whatever it does not know goes on to the base.
 * Keys take a detour through dispatchKey to the editor. The requests at the end run the other way,
 * through callHost, and yield 0 or false without a host.
 */
#include "vst2/AudioEffectX.hpp"

#include "vst2/AEffEditor.hpp"

namespace vst2 {

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{}

AudioEffectX::~AudioEffectX() = default;

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // The null test comes first and short-circuits, so an override never sees a null text. The
        // other cases that take a pointer follow the same pattern, except effVendorSpecific, which
        // passes ptr on unchecked.
        return text != nullptr && string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category travels in the value, the program in the index.
        return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text)
                   ? 1
                   : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1
                                                                                                : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // The answer is passed on as a number, not reduced to 1 or 0, because -1 (cannot) has to
        // reach the host.
        return text != nullptr ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr &&
                       getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        return dispatchKey(opcode, index, value, opt);
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    default:
        // The qualified name makes this a non-virtual call; a plain dispatcher call would recurse
        // forever. effClose ends up here and deletes the object, so nothing may follow that uses a
        // member.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

intptr_t AudioEffectX::dispatchKey(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    if (editor == nullptr)
        return 0;
    // Lives only for this call: an editor must not keep the reference, and changes it makes do not
    // reach the host.
    VstKeyCode keyCode{};
    keyCode.character = index;
    // Keeps the low byte only, so a value of 321 gives 65.
    keyCode.virt = static_cast<unsigned char>(value);
    // The modifier bits travel as a float; anything that is no small
    // non-negative number carries no modifier (and must not be converted:
    // an out-of-range float-to-integer conversion is undefined).
    keyCode.modifier = opt >= 0.0f && opt <= 255.0f ? static_cast<unsigned char>(opt) : 0;
    const bool used =
        opcode == effEditKeyDown ? editor->onKeyDown(keyCode) : editor->onKeyUp(keyCode);
    return used ? 1 : 0;
}

void AudioEffectX::resume()
{
    // Compares with 1 because canDo may answer -1 for "cannot", which would count as true. A synth
    // is not asked at all. The const_cast passes a string literal, so a canDo override must not
    // write to its text. An override of resume that does not call this one has to call wantEvents
    // itself to get the request sent.
    if ((cEffect.flags & effFlagsIsSynth) != 0 ||
        canDo(const_cast<char*>("receiveVstMidiEvent")) == 1)
        wantEvents();
}

int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int32_t)
{
    return false;
}

bool AudioEffectX::string2parameter(int32_t, char*)
{
    return false;
}

bool AudioEffectX::getParameterProperties(int32_t, VstParameterProperties*)
{
    return false;
}

bool AudioEffectX::getProgramNameIndexed(int32_t, int32_t, char*)
{
    return false;
}

bool AudioEffectX::getInputProperties(int32_t, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getOutputProperties(int32_t, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

int32_t AudioEffectX::getPlugCategory()
{
    // Read from the flag on each call, so isSynth is enough for a synth; other effects stay
    // unknown unless they override this.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

intptr_t AudioEffectX::vendorSpecific(int32_t, intptr_t, void*, float)
{
    return 0;
}

int32_t AudioEffectX::canDo(char*)
{
    return 0;
}

bool AudioEffectX::setBypass(bool)
{
    return false;
}

bool AudioEffectX::setProcessPrecision(int32_t)
{
    return false;
}

void AudioEffectX::wantEvents(int32_t filter)
{
    // The filter travels in the value; the index stays 0.
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::ioChanged()
{
    // The host receives the record with this call, so new input or output counts should be set in
    // it beforehand.
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    // Width goes in the index and height in the value: 640 by 480 is sent as index 640, value 480.
    // False means the host declined or there is none.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

}  // namespace vst2
