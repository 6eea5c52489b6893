// CPluginWnd against real VST2 plug-ins that Debian ships (dpf-plugins-vst,
// lsp-plugins-vst): accepted or refused by their entry points and flags, and
// driven through a whole run without crashing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "host/core/PluginWnd.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// What a third-party plug-in allocates and never frees is its own business:
// LeakSanitizer could not even name it once the library is unloaded. Our
// own allocations are checked by the fixture tests.
class ThirdPartyAllocationsIgnored {
public:
#if defined(__SANITIZE_ADDRESS__)
    ThirdPartyAllocationsIgnored()
    {
        __lsan_disable();
    }
    ~ThirdPartyAllocationsIgnored()
    {
        __lsan_enable();
    }
#else
    ThirdPartyAllocationsIgnored() {}
    ~ThirdPartyAllocationsIgnored() {}
#endif
};

bool Installed(const char* path)
{
    return access(path, R_OK) == 0;
}

// A second of a 440 Hz tone as the capture path delivers it, block by block.
void FeedOneSecond(host::CPluginWnd& plugin)
{
    std::vector<int16_t> frames(1024 * 2);
    int t = 0;
    for (int block = 0; block < 44; ++block) {
        for (int i = 0; i < 1024; ++i, ++t) {
            const auto value =
                static_cast<int16_t>(10000.0 * std::sin(2.0 * M_PI * 440.0 * t / 44100.0));
            frames[2 * i] = frames[2 * i + 1] = value;
        }
        plugin.Process(1024, frames.data());
    }
}

TEST(ThirdPartyPlugins, CycleShifterExportsOnlyMainHasAnEditorAndIsAccepted)
{
    const char* path = "/usr/lib/vst/CycleShifter-vst.so";
    ASSERT_TRUE(Installed(path)) << path
                                 << " is missing: scripts/install-deps installs dpf-plugins-vst";
    ThirdPartyAllocationsIgnored ignored;
    host::CPluginWnd plugin;
    ASSERT_TRUE(plugin.LoadPlugin(path));
    const host::EditorSize size = plugin.GetEditorSize();
    EXPECT_GT(size.widthPx, 0);
    EXPECT_GT(size.heightPx, 0);
    ASSERT_TRUE(plugin.Resume(1024, 44100.0f));
    FeedOneSecond(plugin);
    plugin.Process(0, nullptr);
    plugin.UnloadPlugin();
    EXPECT_FALSE(plugin.IsLoaded());
}

TEST(ThirdPartyPlugins, AnLspPluginBoundThroughVstPluginMainIsDrivenThroughAWholeRun)
{
    const char* path = "/usr/lib/vst/lsp-plugins/compressor-mono.so";
    ASSERT_TRUE(Installed(path)) << path
                                 << " is missing: scripts/install-deps installs lsp-plugins-vst";
    ThirdPartyAllocationsIgnored ignored;
    host::CPluginWnd plugin;
    // LSP's VST2 wrapper has an editor and processes in place.
    ASSERT_TRUE(plugin.LoadPlugin(path));
    ASSERT_TRUE(plugin.Resume(1024, 44100.0f));
    FeedOneSecond(plugin);
    plugin.UnloadPlugin();
    // And once more: a host may load the same plug-in again.
    ASSERT_TRUE(plugin.LoadPlugin(path));
    plugin.UnloadPlugin();
}

TEST(ThirdPartyPlugins, MaFreeverbHasNoEditorAndIsRefused)
{
    const char* path = "/usr/lib/vst/MaFreeverb-vst.so";
    ASSERT_TRUE(Installed(path)) << path
                                 << " is missing: scripts/install-deps installs dpf-plugins-vst";
    ThirdPartyAllocationsIgnored ignored;
    host::CPluginWnd plugin;
    EXPECT_FALSE(plugin.LoadPlugin(path));
    EXPECT_FALSE(plugin.IsLoaded());
}

TEST(ThirdPartyPlugins, TheLspSharedLibraryWithoutAnEntryPointIsRefused)
{
    std::vector<std::string> libraries;
    const std::filesystem::path dir = "/usr/lib/vst/lsp-plugins";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().filename().string().rfind("lsp-plugins-vst2-", 0) == 0) {
            libraries.push_back(entry.path().string());
        }
    }
    ASSERT_FALSE(libraries.empty()) << "no lsp-plugins-vst2-*.so in " << dir
                                    << ": scripts/install-deps installs lsp-plugins-vst";
    ThirdPartyAllocationsIgnored ignored;
    for (const std::string& library : libraries) {
        host::CPluginWnd plugin;
        EXPECT_FALSE(plugin.LoadPlugin(library.c_str())) << library;
        EXPECT_FALSE(plugin.IsLoaded());
    }
}

}  // namespace
