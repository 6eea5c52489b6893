// Tonewise-<version>-setup.exe under Wine, as an administrator runs it
// silently: what it puts where, stripped of symbols, that tunerhost.exe runs
// from its installed place with its own copy of the plug-in and tuner-cli.exe
// reads the installed example, and that the silent uninstaller leaves
// nothing behind; and the installer's and uninstaller's icons. The files
// the build shipped are beside the test, to compare the installed ones with.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/IconImages.hpp"
#include "tests/support/Win32Programs.hpp"
#include "tests/support/WineAudioDevices.hpp"

namespace {

using testsupport::ChildOfClass;
using testsupport::Program;
using testsupport::WaitUntil;

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tonewise";

std::string TestDirectory()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

std::string KnownFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<char> Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>());
}

std::string RegistryText(const char* key, const char* value)
{
    char text[512] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
        return std::string();
    }
    return text;
}

// The COFF symbols of a program or DLL (the file header's count); -1 when the
// file is not a PE image.
long SymbolCount(const std::string& path)
{
    const std::vector<char> file = Contents(path);
    const auto at = [&](size_t offset, int bytes) {
        unsigned long value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(file[offset + size_t(i)]);
        }
        return value;
    };
    constexpr size_t kHeaderOffsetAt = 0x3C;
    constexpr size_t kSymbolCountInHeader = 4 + 12;  // after "PE\0\0" and 12 bytes
    if (file.size() < kHeaderOffsetAt + 4 || file[0] != 'M' || file[1] != 'Z') {
        return -1;
    }
    const size_t header = at(kHeaderOffsetAt, 4);
    if (header + kSymbolCountInHeader + 4 > file.size() ||
        std::string(file.data() + header, 4) != std::string("PE\0\0", 4)) {
        return -1;
    }
    return long(at(header + kSymbolCountInHeader, 4));
}

// Every icon image of the file black wherever its mask is transparent, as
// Windows' drawing needs (the installer's and uninstaller's headers, the
// list of programs).
void ExpectIconsTransparentUnderTheirMasks(const std::string& path)
{
    const testsupport::IconImagesCheck check =
        testsupport::CheckIconImages(testsupport::IconResourcesOf(path));
    EXPECT_TRUE(check.passed) << path << ":\n" << check.text;
}

bool KeyExists(const char* key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

TEST(Installer, InstallsSilentlyRunsFromItsPlaceAndUninstallsWithoutATrace)
{
    ASSERT_TRUE(testsupport::TestDeviceModuleIsGiven())
        << "TONEWISE_TEST_PCM_MODULE names no test device module: run scripts/test-windows";
    ASSERT_TRUE(testsupport::WineMenuBuilderIsOff())
        << "Wine's menu builder would copy the Start-menu entries into the user's desktop: "
           "run through scripts/wine-run";
    const std::string programDir = KnownFolder(CSIDL_PROGRAM_FILES) + "\\Tonewise\\";
    const std::string vstDir = KnownFolder(CSIDL_PROGRAM_FILES_COMMON) + "\\VST2\\";
    const std::string menuDir = KnownFolder(CSIDL_COMMON_PROGRAMS) + "\\Tonewise\\";
    ASSERT_FALSE(Exists(programDir)) << "a fresh Wine prefix has no Tonewise yet";
    ASSERT_FALSE(Exists(vstDir));

    Program setup(TestDirectory() + TONEWISE_INSTALLER_NAME, "/S");
    ASSERT_TRUE(setup.IsStarted());
    ASSERT_EQ(setup.WaitForExit(120000), 0);

    // The program with its own copies of the plug-ins, the example
    // recording, and the plug-ins where VST hosts look; each file the one
    // the build shipped, the programs and plug-ins without their symbols.
    const struct {
        std::string installed;
        const char* shipped;
        bool isProgram;
    } files[] = {
        {programDir + "tunerhost.exe", "tunerhost.exe", true},
        {programDir + "tuner.dll", "tuner.dll", true},
        {programDir + "tuner-precise.dll", "tuner-precise.dll", true},
        {programDir + "tuner-cli.exe", "tuner-cli.exe", true},
        {programDir + "examples\\open-strings.wav", "open-strings.wav", false},
        {vstDir + "tuner.dll", "tuner.dll", true},
        {vstDir + "tuner-precise.dll", "tuner-precise.dll", true},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(Exists(file.installed)) << file.installed;
        EXPECT_EQ(Contents(file.installed), Contents(TestDirectory() + file.shipped))
            << file.installed;
        if (file.isProgram) {
            EXPECT_EQ(SymbolCount(file.installed), 0) << file.installed;
        }
    }
    EXPECT_TRUE(Exists(programDir + "Uninstall.exe"));
    ExpectIconsTransparentUnderTheirMasks(programDir + "Uninstall.exe");
    EXPECT_TRUE(Exists(menuDir + "Tonewise.lnk"));
    EXPECT_EQ(RegistryText(kUninstallKey, "DisplayName"), "Tonewise " TONEWISE_VERSION);
    EXPECT_EQ(RegistryText(kUninstallKey, "UninstallString"),
              "\"" + programDir + "Uninstall.exe\"");

    // tunerhost.exe from its installed place: its dialog, the plug-in's
    // editor in it, recording the test device; and the precise tuner's
    // editor in its place from the system menu's "Precise analysis"
    // (command 256), without an error box.
    {
        Program tunerhost(programDir + "tunerhost.exe");
        ASSERT_TRUE(tunerhost.IsStarted());
        HWND dialog = tunerhost.WaitForWindow("Tonewise");
        ASSERT_NE(dialog, nullptr);
        const auto editorShown = [&] {
            HWND editWnd = ChildOfClass(dialog, "TonewiseEditWnd");
            return editWnd != nullptr && ChildOfClass(editWnd, "TonewiseEditorFrame") != nullptr;
        };
        EXPECT_TRUE(WaitUntil(editorShown));
        DWORD_PTR result = 0;
        EXPECT_NE(
            SendMessageTimeoutA(dialog, WM_SYSCOMMAND, 0x0100, 0, SMTO_NORMAL, 10000, &result), 0)
            << "the switch opened a box (no tuner-precise.dll beside tunerhost.exe?)";
        EXPECT_EQ(tunerhost.Window("tunerhost", "#32770"), nullptr);
        EXPECT_TRUE(WaitUntil(editorShown));
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(tunerhost.WaitForExit(), 0);
    }

    // tuner-cli.exe from its installed place on the installed example, as
    // its folder's user would run it.
    {
        Program cli(programDir + "tuner-cli.exe", "examples\\open-strings.wav");
        ASSERT_TRUE(cli.IsStarted());
        EXPECT_EQ(cli.WaitForExit(), 0);
    }

    // The uninstaller runs on from a copy of itself and ends when all is gone.
    Program uninstall(programDir + "Uninstall.exe", "/S");
    ASSERT_TRUE(uninstall.IsStarted());
    EXPECT_TRUE(WaitUntil([&] { return !Exists(programDir) && !KeyExists(kUninstallKey); },
                          std::chrono::seconds(60)));
    EXPECT_FALSE(Exists(programDir));
    EXPECT_FALSE(Exists(vstDir)) << "left empty, the folder goes too";
    EXPECT_FALSE(Exists(menuDir));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(KeyExists("Software\\Tonewise"));
}

TEST(Installer, IconIsTransparentUnderItsMask)
{
    ExpectIconsTransparentUnderTheirMasks(TestDirectory() + TONEWISE_INSTALLER_NAME);
}

}  // namespace
