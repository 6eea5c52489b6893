/*
 * Writes the ALSA inputs for Wine's driver into the current user's registry and checks the
 * environment for the test module. Each listing call replaces the whole value, so the last one
 * decides.
 */
#include "tests/support/WineAudioDevices.hpp"

#include <windows.h>

#include <cstdlib>

namespace testsupport {
namespace {

// Sets ALSAInputDevices to names, a REG_MULTI_SZ of that many bytes: each
// name ends with a zero, the list with another.
bool ListAlsaInputDevices(const wchar_t* names, DWORD bytes)
{
    HKEY key = nullptr;
    // Opens the key, or creates it where the prefix has none yet.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers\\winealsa.drv", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = RegSetValueExW(key, L"ALSAInputDevices", 0, REG_MULTI_SZ,
                                          reinterpret_cast<const BYTE*>(names), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace

bool ListSecondTestDevice()
{
    // The written zero and the literal's own one end the name and the list; sizeof counts both: 17
    // characters, 34 bytes.
    static const wchar_t kNames[] = L"tonewise_second\0";
    return ListAlsaInputDevices(kNames, sizeof kNames);
}

bool ListLongNamedTestDevice()
{
    static const wchar_t kNames[] =
        L"tonewise_second\0tonewise_device_whose_name_is_longer_than_wave_in_allows\0";
    return ListAlsaInputDevices(kNames, sizeof kNames);
}

bool TestDeviceModuleIsGiven()
{
    const char* module = std::getenv("TONEWISE_TEST_PCM_MODULE");
    // A variable that is set but empty counts as not given.
    return module != nullptr && *module != '\0';
}

}  // namespace testsupport
