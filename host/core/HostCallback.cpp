#include "host/core/HostCallback.hpp"

namespace host {
namespace {

// True while this thread is inside a call-back that HostCallback made into a
// plug-in; a nested question is then answered without calling back again.
thread_local bool t_insideCallBack = false;

void CallBack(vst2::AEffect* effect, int32_t opcode, intptr_t value, float opt)
{
    if (effect == nullptr || effect->dispatcher == nullptr || t_insideCallBack) {
        return;
    }
    t_insideCallBack = true;
    effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    t_insideCallBack = false;
}

}  // namespace

intptr_t HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* /*ptr*/, float /*opt*/)
{
    switch (opcode) {
    case vst2::audioMasterVersion:
        return kHostVstVersion;
    case vst2::audioMasterPinConnected:
        // value 0 asks about an input pin, 1 about an output pin; 0 means connected.
        return (value == 0 && index <= 0) ? 0 : 1;
    case vst2::audioMasterGetSampleRate:
        CallBack(effect, vst2::effSetSampleRate, 0, kHostSampleRateHz);
        return static_cast<intptr_t>(kHostSampleRateHz);
    case vst2::audioMasterGetBlockSize:
        CallBack(effect, vst2::effSetBlockSize, kHostBlockSizeFrames, 0.0f);
        return kAnsweredBlockSizeFrames;
    default:
        return 0;
    }
}

}  // namespace host
