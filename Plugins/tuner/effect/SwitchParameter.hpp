// A two-step switch shown as "Off" or "On", with one live value and one
// preset per program of the effect that embeds it (programCount of them).
// It answers for value number 0: only host indices mapped to 0 reach it.
#pragma once

#include <cstdint>

#include "tuner/effect/Parameter.hpp"
#include "tuner/effect/StepRange.hpp"
#include "tuner/effect/SwitchValue.hpp"
#include "vst2/AEffect.hpp"
#include "vst2/VstStrings.hpp"

namespace tuner {

template <int32_t programCount>
class SwitchParameter : public Parameter {
    static_assert(programCount >= 1, "a switch needs at least one program");

public:
    // presets: programCount values owned by the caller, outliving the switch.
    // Program 0's value starts from its preset.
    explicit SwitchParameter(const SwitchValue* presets) : presets(presets)
    {
        if (presets != nullptr)
            values[0] = presets[0];
        currentProgram = 0;
    }
    ~SwitchParameter() = default;

    void selectProgram(int32_t program) override
    {
        if (program >= 0 && program < programCount)
            currentProgram = program;
    }

    void loadPreset() override
    {
        if (presets != nullptr)
            values[currentProgram] = presets[currentProgram];
    }

    void setValue(int32_t index, float value) override
    {
        if (valueNumberOf(index) == 0)
            values[currentProgram] = SwitchValue(range.toStep(value) != 0 ? 1 : 0);
    }

    float getValue(int32_t index) override
    {
        if (valueNumberOf(index) != 0)
            return 0.0f;
        return range.toValue(values[currentProgram].isOn() ? 1 : 0);
    }

    void getDisplay(int32_t index, char* text) override
    {
        const char* word = "";
        if (valueNumberOf(index) == 0)
            word = values[currentProgram].isOn() ? "On" : "Off";
        vst2::copyString(text, word, vst2::kVstMaxParamStrLen);
    }

    void getLabel(int32_t, char* text) override
    {
        vst2::copyString(text, "", vst2::kVstMaxParamStrLen);
    }

    bool isOn() const { return values[currentProgram].isOn(); }

private:
    const SwitchValue* presets;
    SwitchValue values[programCount];
    StepRange range{2};
};

}  // namespace tuner
