// The host side of the plug-in's call-backs into tunerhost.
#pragma once

#include <cstdint>

#include "audio/CaptureFormat.hpp"
#include "vst2/AEffect.hpp"

namespace host {

// The audioMasterCallback that tunerhost hands to a plug-in's entry point.
// Its answers are constants:
//   audioMasterVersion        2400
//   audioMasterPinConnected   0 (connected) for input pin 0, 1 for every other pin
//   audioMasterGetSampleRate  44100, after sending effSetSampleRate 44100 to the asking effect
//   audioMasterGetBlockSize   8192, after sending effSetBlockSize 1024 to the asking effect
//   anything else             0
//
// The block size answer is 8192 on purpose, not a slip for 1024. A plug-in
// asks it to size its buffers: it is a bound on the frames per call, not the
// block, which the plug-in learns from the effSetBlockSize sent just before
// the answer. tunerhost never hands over more than 1024 frames per call, so
// the larger bound only leaves room to spare, and it is the answer tunerhost
// has always given plug-ins (HostCallbackTest holds it); keep it.
//
// The two call-backs go to the effect that asks and are skipped when it is
// null (plug-ins ask for the version from their entry point, before they have
// an effect). A plug-in that asks again from inside such a call-back (for
// instance from its effSetSampleRate handler) gets the same answer without a
// second call-back, so the exchange cannot recurse without end.
// Any thread; the call-back runs on the calling thread.
intptr_t HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt);

// The values the host callback tells a plug-in: the rate and block of the
// capture that feeds it.
constexpr int32_t kHostVstVersion = 2400;
constexpr float kHostSampleRateHz = static_cast<float>(audio::kSampleRateHz);
constexpr intptr_t kHostBlockSizeFrames = audio::kBlockFrames;
constexpr intptr_t kAnsweredBlockSizeFrames = 8192;

}  // namespace host
