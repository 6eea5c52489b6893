// The VST 2.4 effect "Tuner": one input, one output, passes its input
// through unchanged, measures each block's peak for the editor's level meter
// and hands every input sample to its analysis, all through its TunerCore.
// The editor is created with the effect and runs the core's readouts.
//
// "Tuner" runs the StandardAnalysis and reads no strums; a derived effect
// may run another analysis, and a strum analysis, under an identity of its
// own (PreciseTunerEffect).
//
// Threads: processReplacing on the host's audio thread; everything else on
// its dispatching thread, never at the same time as processReplacing while
// the effect suspends or resumes (the VST 2.4 rule).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "tuner/effect/AnalyzerModule.hpp"
#include "tuner/effect/ParameterMap.hpp"

namespace tuner {

class StrumAnalyzer;
class TunerAnalysis;
class TunerCore;
class TunerEditor;

class TunerEffect : public ParameterMap {
public:
    static constexpr int32_t kUniqueId = 0x6774756E;  // 'gtun'

    // Creates the editor too. When the editor cannot be created this effect
    // has none and editorCreationFailed answers true (the entry point then
    // refuses it); other effects of the module are not affected. The
    // analyzer collects at 44100 Hz from here on.
    explicit TunerEffect(vst2::audioMasterCallback audioMaster);
    ~TunerEffect() override;

    // The constructor could not create this effect's editor.
    bool editorCreationFailed() const { return editorFailed; }

    void suspend() override;
    void resume() override;

    // Audio thread. Allocates nothing, locks nothing, makes no system call.
    // sampleFrames may be 0 or negative (nothing is touched); inputs[0] and
    // outputs[0] may be the same buffer. Missing buffers count as 0 frames.
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;

    TunerCore& getCore() { return analyzerModule.getCore(); }
    TunerAnalysis& getAnalysis() { return analyzerModule.getAnalysis(); }

protected:
    // What tells one tuner effect from another in a host.
    struct Identity {
        int32_t uniqueId;
        const char* effectName;
        int32_t parameterCount;
    };

    // analysis: not null; the effect runs it for its whole life. strum:
    // null, or the strum analysis its core runs beside it. The effect has
    // no editor until the derived effect's constructor creates its own
    // (createEditor), when its members are there to be handed over.
    TunerEffect(vst2::audioMasterCallback audioMaster, const Identity& identity,
                std::unique_ptr<TunerAnalysis> analysis,
                std::unique_ptr<StrumAnalyzer> strum = nullptr);

    // Creates the effect's editor with make, which answers a new editor
    // (registered with this effect as it is constructed) or null. An editor
    // that cannot be made or is not usable is taken back; the effect then
    // has none and editorCreationFailed answers true.
    void createEditor(const std::function<TunerEditor*()>& make);

private:
    TunerEditor* tunerEditor();

    char* chunk = nullptr;  // never filled: the effect has no chunk format
    const Identity identity;
    AnalyzerModule analyzerModule;
    float blockPeak = 0.0f;
    bool editorFailed = false;
};

}  // namespace tuner
