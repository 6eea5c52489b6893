/*
 * Calls a library's entry point, passes opcodes to the record it returns and plays the host on the
 * other side. The plug-in gets a plain function pointer, so counts and answers live in one
 * process-wide TestHost. Tests reset it before counting.
 */
#include "PluginLoader.hpp"

namespace vst2test {

vst2::AEffect* PluginLibrary::create(vst2::audioMasterCallback audioMaster) const
{
    return entry != nullptr ? entry(audioMaster) : nullptr;
}

intptr_t dispatch(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

TestHost& testHost()
{
    static TestHost host;
    return host;
}

intptr_t testHostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    TestHost& host = testHost();
    // Slots cover 0 to 127; opcode 128 or -1 lands in otherCalls.
    if (opcode >= 0 && opcode < TestHost::kOpcodeSlots)
        ++host.calls[opcode];
    else
        ++host.otherCalls;
    switch (opcode) {
    case vst2::audioMasterVersion:
        return host.versionAnswer;
    case vst2::audioMasterGetSampleRate:
        return static_cast<intptr_t>(host.sampleRateHz);
    case vst2::audioMasterGetBlockSize:
        return host.blockSizeFrames;
    default:
        return 0;
    }
}

}  // namespace vst2test
