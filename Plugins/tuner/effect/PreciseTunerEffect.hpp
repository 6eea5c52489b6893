// The VST 2.4 effect "Tuner Precise": the tuner with the precise analysis
// instead of the standard one, under a unique ID of its own so that hosts
// keep both. Everything else is the tuner's: one input passed through to one
// output, the vendor, the program, the editor. Its one parameter,
// "Reference", sets the pitch of A4 its notes are named against.
#pragma once

#include <cstdint>

#include "tuner/effect/ReferenceParameter.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace tuner {

class PreciseTunerEffect : public TunerEffect {
public:
    static constexpr int32_t kUniqueId = 0x67747570;  // 'gtup'
    static constexpr int32_t kReferenceIndex = 0;

    explicit PreciseTunerEffect(vst2::audioMasterCallback audioMaster);

    void getParameterName(int32_t index, char* text) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool string2parameter(int32_t index, char* text) override;

private:
    ReferenceParameter reference;
};

}  // namespace tuner
