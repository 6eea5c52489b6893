/*
 * Writes the second test device's name into the Wine ALSA driver's registry key of the current
 * user, and checks the environment for the test device module.
 */
#include "tests/support/WineAudioDevices.hpp"

#include <windows.h>

#include <cstdlib>

namespace testsupport {

bool ListSecondTestDevice()
{
    // A REG_MULTI_SZ: each name ends with a zero, the list with another.
    static const wchar_t kNames[] = L"tonewise_second\0";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers\\winealsa.drv", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // sizeof includes the literal's own closing zero, so both terminators are stored: 17 wide
    // characters, 34 bytes.
    const LSTATUS status = RegSetValueExW(key, L"ALSAInputDevices", 0, REG_MULTI_SZ,
                                          reinterpret_cast<const BYTE*>(kNames), sizeof kNames);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool TestDeviceModuleIsGiven()
{
    const char* module = std::getenv("TONEWISE_TEST_PCM_MODULE");
    return module != nullptr && *module != '\0';
}

}  // namespace testsupport
