// The capture devices a Windows test program finds under Wine (see
// tests/support/CMakeLists.txt): "default" always, and the second (or the
// long-named) test device once this process has asked Wine's ALSA driver
// to look for it.
#pragma once

namespace testsupport {

// The wave-in names of the test devices, as Wine's ALSA driver gives them.
inline constexpr char kGuitarDeviceName[] = "In: default";          // a 440 Hz sine
inline constexpr char kSecondDeviceName[] = "In: tonewise_second";  // a 110 Hz sine
// A 220 Hz sine whose name is longer than wave-in's own names hold (31
// characters), for the configuration long-name.conf only.
inline constexpr char kLongNamedDeviceName[] =
    "In: tonewise_device_whose_name_is_longer_than_wave_in_allows";

// Lists "tonewise_second" among the ALSA devices that Wine's ALSA driver
// tries (HKCU\Software\Wine\Drivers\winealsa.drv, ALSAInputDevices), so
// that programs started from now on find it wherever their ALSA
// configuration defines it. Call before the first wave-in call. Answers
// whether the registry took it.
bool ListSecondTestDevice();

// The same for the long-named test device, besides the second one: for the
// programs that find it, when called before their first wave-in call.
bool ListLongNamedTestDevice();

// Whether the process's environment names the test device module
// (TONEWISE_TEST_PCM_MODULE), without which no test device exists.
bool TestDeviceModuleIsGiven();

}  // namespace testsupport
