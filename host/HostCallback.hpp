// The host side of the plug-in's call-backs into tunerhost.
#pragma once

#include <cstdint>

#include "vst2/AEffect.hpp"

namespace host {

// The audioMasterCallback that tunerhost hands to a plug-in's entry point.
// Its answers are constants:
//   audioMasterVersion        2400
//   audioMasterPinConnected   0 (connected) for input pin 0, 1 for every other pin
//   audioMasterGetSampleRate  44100, after sending effSetSampleRate 44100 to the asking effect
//   audioMasterGetBlockSize   8192, after sending effSetBlockSize 1024 to the asking effect
//   anything else             0
// The two call-backs go to the effect that asks and are skipped when it is
// null (plug-ins ask for the version from their entry point, before they have
// an effect). A plug-in that asks again from inside such a call-back (for
// instance from its effSetSampleRate handler) gets the same answer without a
// second call-back, so the exchange cannot recurse without end.
// Any thread; the call-back runs on the calling thread.
intptr_t HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt);

// The values the host callback tells a plug-in.
constexpr int32_t kHostVstVersion = 2400;
constexpr float kHostSampleRateHz = 44100.0f;
constexpr intptr_t kHostBlockSizeFrames = 1024;
constexpr intptr_t kAnsweredBlockSizeFrames = 8192;

}  // namespace host
