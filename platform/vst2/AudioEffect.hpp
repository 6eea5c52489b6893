// The base class of a VST 2.4 effect: fills the AEffect record a host sees,
// turns the record's entries into virtual operations, and answers the
// version 1 opcodes of the dispatcher with defaults a derived effect
// overrides where it needs to.
//
// Nothing thrown by a derived class leaves through the record: the static
// trampolines catch everything and answer 0. Buffers a host hands in are
// checked for null before a virtual operation sees them, so an override may
// rely on its pointer arguments being valid.
//
// Threads: processReplacing (and the other process entries) run on the
// host's audio thread; everything else on its dispatching thread. The host
// must not process while it suspends or resumes the effect.
#pragma once

#include <cstdint>

#include "vst2/AEffect.hpp"

namespace vst2 {

class AEffEditor;

class AudioEffect {
public:
    // Leaves the record with the given counts, 1 input, 2 outputs, no flags,
    // unique ID 0, version 1, ioRatio 1.0, and the effect with a sample rate
    // of 44100 Hz and a block size of 1024 frames. Calls nothing on the host.
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Deletes the editor, if any.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Answers one host request. Unknown opcodes answer 0. effClose deletes
    // the effect and answers 1; nothing may touch the effect after it.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

    // --- State, on the dispatching thread ---
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float sampleRateHz) { sampleRate = sampleRateHz; }
    virtual void setBlockSize(int32_t blockSizeFrames) { blockSize = blockSizeFrames; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

    // --- Audio, on the audio thread ---
    // sampleFrames may be 0; inputs and outputs may share buffers.
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    // Default does nothing (effFlagsCanDoubleReplacing is not set by default).
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    // --- Parameters ---
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    // Notifies the host too (audioMasterAutomate).
    virtual void setParameterAutomated(int32_t index, float value);

    // --- Programs and chunks ---
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    // name / text: kVstMaxProgNameLen bytes; the default stores nothing and
    // answers an empty name.
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    // text: kVstMaxParamStrLen bytes. Defaults write an empty string.
    virtual void getParameterLabel(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    // Stores the chunk's address into *data and answers its size in bytes;
    // the default has none: null and 0.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    // Answers 0 (not taken) by default.
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false);

    // --- Editor ---
    // Sets the editor (or clears it with null) and effFlagsHasEditor with
    // it. The effect deletes the editor it holds when it is destroyed; a
    // caller that replaces or clears the editor owns the old one again.
    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }

    // --- Record setup, for the derived constructor ---
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t count) { cEffect.numInputs = count; }
    void setNumOutputs(int32_t count) { cEffect.numOutputs = count; }
    void setInitialDelay(int32_t delayFrames) { cEffect.initialDelay = delayFrames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    AEffect* getAeffect() { return &cEffect; }

    // --- Questions to the host; each answers 0 when there is no host ---
    // The host's VST version, 1 for a host that does not answer.
    virtual int32_t getMasterVersion();
    virtual int32_t getCurrentUniqueId();
    virtual void masterIdle();
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);

    // The record's trampolines; public so that tests can see them.
    static intptr_t dispatchEffectClass(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                        void* ptr, float opt);
    static float getParameterClass(AEffect* e, int32_t index);
    static void setParameterClass(AEffect* e, int32_t index, float value);
    static void processClass(AEffect* e, float** inputs, float** outputs, int32_t sampleFrames);
    static void processReplacingClass(AEffect* e, float** inputs, float** outputs,
                                      int32_t sampleFrames);
    static void processDoubleReplacingClass(AEffect* e, double** inputs, double** outputs,
                                            int32_t sampleFrames);

protected:
    // Calls the host, or answers 0 when there is none.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void setFlag(int32_t flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect cEffect;

private:
    intptr_t dispatchEditor(int32_t opcode, void* ptr);
};

}  // namespace vst2
