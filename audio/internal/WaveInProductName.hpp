// The name under which a wave-in device is listed. wave-in's own name
// (WAVEINCAPS's szPname, the same in WAVEINCAPS2) holds 31 characters at
// most and is cut there; the audio endpoint the device stands for (Windows
// Vista and later, and Wine) keeps the whole name. The endpoint's name is
// looked up in WaveInDeviceList.cpp; this is the choice between the two.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

namespace audio {

// The endpoint's name when it begins with wave-in's (so names the same
// device, uncut), else wave-in's without a character the cut split (the
// first half of a UTF-16 surrogate pair). In the ANSI code page, as the
// Win32 views show the device list's texts; what the code page lacks
// becomes '?'. capsName: szPname as the system filled it, at most
// MAXPNAMELEN characters; endpointName: empty when the system gave none.
std::string WaveInProductName(const wchar_t (&capsName)[MAXPNAMELEN],
                              const std::wstring& endpointName);

}  // namespace audio
