// The version 2 layer of a VST 2.4 effect: names, vendor and category,
// capabilities, events, bypass and the other opcodes added after version 1.
// Defaults answer "not supported" (0 / false) except getVstVersion, which
// answers kVstVersion (2400).
#pragma once

#include <cstdint>

#include "vst2/AudioEffect.hpp"

namespace vst2 {

// Opaque here: no effect of this project reads events or pin properties,
// and the defaults below answer without touching them.
struct VstEvents;
struct VstPinProperties;
struct VstParameterProperties;

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~AudioEffectX() override;

    // Answers the version 2 opcodes and hands all others to AudioEffect.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;

    // Asks the host for events (audioMasterWantMidi) when the effect is a
    // synth or canDo("receiveVstMidiEvent") answers 1; otherwise sends nothing.
    void resume() override;

    // --- Events and parameters ---
    virtual int32_t processEvents(VstEvents* events);
    virtual bool canParameterBeAutomated(int32_t index);
    // text is a zero-terminated string of the host's.
    virtual bool string2parameter(int32_t index, char* text);
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties);

    // --- Programs ---
    // text: kVstMaxProgNameLen bytes. Answers false when there is no such program.
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // --- Connections ---
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties);
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties);

    // --- Identity; text buffers as the names say ---
    virtual bool getEffectName(char* name);     // kVstMaxEffectNameLen bytes
    virtual bool getVendorString(char* text);   // kVstMaxVendorStrLen bytes
    virtual bool getProductString(char* text);  // kVstMaxProductStrLen bytes
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t getPlugCategory();
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // 1: can do, -1: cannot, 0: don't know. text is a zero-terminated string.
    virtual int32_t canDo(char* text);
    virtual int32_t getVstVersion() { return kVstVersion; }

    // --- Processing ---
    virtual bool setBypass(bool onOff);
    virtual int32_t getGetTailSize() { return 0; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual bool setProcessPrecision(int32_t precision);

    // --- Record setup and host requests ---
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }
    virtual void wantEvents(int32_t filter = 1);
    virtual bool ioChanged();
    virtual bool sizeWindow(int32_t width, int32_t height);
    virtual bool updateDisplay();

private:
    intptr_t dispatchKey(int32_t opcode, int32_t index, intptr_t value, float opt);
};

}  // namespace vst2
