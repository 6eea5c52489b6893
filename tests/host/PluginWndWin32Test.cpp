// CPluginWnd on Windows against the real tuner.dll beside the test program:
// LoadLibraryA of the full path only, binding, resume, processing, the
// editor in an "EditWnd" of the test's own parent window, and unloading.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/AppDirectory.hpp"
#include "host/core/PluginWnd.hpp"

namespace {

// Builds the full path that LoadPlugin insists on; a bare file name is refused.
std::string BesideTheTest(const char* fileName)
{
    return host::DirectoryOfPath(host::ExecutablePath()) + fileName;
}

// A parent that makes the editor's window as a child of a plain top-level
// window of its own.
class TestParent : public host::EditorWindowParent {
public:
    // STATIC is a class Windows itself registers, so the test needs none of its own. Without
    // WS_VISIBLE the window never appears on screen.
    TestParent()
    {
        m_hWnd = CreateWindowExW(0, L"STATIC", L"PluginWnd test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~TestParent() { DestroyWindow(m_hWnd); }

    // Owns its window: the host destroys the editor's window by letting go of this object.
    class ChildWindow : public host::EditorWindow {
    public:
        explicit ChildWindow(HWND window) : m_hWnd(window) {}
        ~ChildWindow() override { DestroyWindow(m_hWnd); }
        void* NativeHandle() const override { return m_hWnd; }

    private:
        HWND m_hWnd;
    };

    std::unique_ptr<host::EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                           int heightPx) override
    {
        HWND child = CreateWindowExW(0, L"STATIC", L"EditWnd", WS_CHILD | WS_VISIBLE, x, y, widthPx,
                                     heightPx, m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (child == nullptr)
            return nullptr;
        // A plain copy for the test to look at. The ChildWindow owns the handle, and the copy
        // stays set after that window is gone.
        m_hChild = child;
        return std::make_unique<ChildWindow>(child);
    }

    HWND m_hWnd = nullptr;
    HWND m_hChild = nullptr;
};

TEST(PluginWndWin32, LoadsOnlyAFullPathToALibraryWithAnEntryPoint)
{
    host::CPluginWnd plugin;
    // The library does lie in the program's own directory, which Windows searches, so a bare name
    // would be found if it were passed on.
    EXPECT_FALSE(plugin.LoadPlugin("tuner.dll")) << "a bare name is never looked up";
    EXPECT_FALSE(plugin.LoadPlugin(BesideTheTest("missing.dll").c_str()));
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    // kernel32.dll exists and loads, so a refusal can only come from the missing entry point.
    EXPECT_FALSE(plugin.LoadPlugin((std::string(system) + "\\kernel32.dll").c_str()))
        << "no VSTPluginMain, no main";
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ(plugin.GetEditorSize().widthPx, 100);
    EXPECT_EQ(plugin.GetEditorSize().heightPx, 100);
    // The same object takes a good library after three refusals, so none of them may leave
    // anything behind in it.
    EXPECT_TRUE(plugin.LoadPlugin(BesideTheTest("tuner.dll").c_str()));
    EXPECT_TRUE(plugin.IsLoaded());
}

TEST(PluginWndWin32, RunsTheTunerFromResumeToUnloadWithItsEditorInAChildWindow)
{
    // Declared before the plug-in and so destroyed after it. DestroyWindow also destroys child
    // windows, so the other way round the editor's window would vanish before the plug-in had
    // closed it.
    TestParent parent;
    ASSERT_NE(parent.m_hWnd, nullptr);
    host::CPluginWnd plugin;
    ASSERT_TRUE(plugin.LoadPlugin(BesideTheTest("tuner.dll").c_str()));
    EXPECT_EQ(plugin.GetEditorSize().widthPx, 240);
    EXPECT_EQ(plugin.GetEditorSize().heightPx, 113);
    ASSERT_TRUE(plugin.OpenEditor(parent, 13, 40));
    ASSERT_NE(parent.m_hChild, nullptr);
    // The plug-in made its own window inside "EditWnd", at its top-left.
    HWND frame = GetWindow(parent.m_hChild, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    RECT area{};
    GetWindowRect(frame, &area);
    // GetWindowRect gives screen coordinates. Converted to the client area of "EditWnd", the
    // corner must be 0, 0 wherever the parent stands.
    POINT corner{area.left, area.top};
    ScreenToClient(parent.m_hChild, &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    EXPECT_EQ(area.right - area.left, 240);

    EXPECT_TRUE(plugin.Resume(1024, 44100.0f));
    // A plug-in that is already on answers true again.
    EXPECT_TRUE(plugin.Resume(1024, 44100.0f));
    // Two samples per frame, left and right interleaved, hence 2 * 1024 values for a block of
    // 1024.
    std::vector<int16_t> frames(2 * 1024, 8000);
    for (int block = 0; block < 10; ++block)
        plugin.Process(1024, frames.data());
    plugin.IdleEditor();

    HWND editWnd = parent.m_hChild;
    plugin.UnloadPlugin();
    EXPECT_FALSE(plugin.IsLoaded());
    // The handle was only copied, so IsWindow can be asked after unloading. The plug-in's own
    // frame, a child of this window, must be gone as well.
    EXPECT_FALSE(IsWindow(editWnd));
    EXPECT_FALSE(IsWindow(frame));
    plugin.UnloadPlugin();  // nothing left to do
}

}  // namespace
