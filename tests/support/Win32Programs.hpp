// Windows programs as a test sees them from outside, through the window
// system only: started from their files, their top-level windows and
// controls found by title and class, their pixels read from the screen,
// their exit status. For the tests of the Windows build under Wine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Screenshot.hpp"
#include "tests/support/WaitUntil.hpp"

namespace testsupport {

std::string TextOf(HWND window);
std::string ClassOf(HWND window);

// Whether Wine's menu builder is off for this process and the programs it
// starts, which inherit its environment: WINEDLLOVERRIDES disables
// winemenubuilder.exe (scripts/wine-run sees to it). With it on, a program
// that makes a shortcut, as the installer does, has Wine copy the entry and
// its icon into the user's desktop menus, outside the test's prefix.
bool WineMenuBuilderIsOff();

// A running program; ended by force when the object goes while it runs.
class Program {
public:
    // file: the program's full path; it starts in its own directory.
    // arguments: the rest of its command line.
    explicit Program(const std::string& file, const std::string& arguments = std::string());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool IsStarted() const { return m_info.hProcess != nullptr; }
    // The top-level window of this process with that title (and class, when
    // given), or null.
    HWND Window(const char* title, const char* className = nullptr) const;
    // The same once it is visible, waited for up to 30 s; null after that.
    HWND WaitForWindow(const char* title, const char* className = nullptr) const;
    // The exit status, or -1 when the program has not ended within the limit.
    long WaitForExit(DWORD limitMs = 30000) const;

private:
    PROCESS_INFORMATION m_info{};
};

// The first descendant window of that class, or null.
HWND ChildOfClass(HWND parent, const char* className);

// The entries of another program's combo box.
std::vector<std::string> ComboEntries(HWND combo);

// The pixels of another program's window as the screen shows them: its
// client area, or the whole window with its frame.
guitest::Screenshot Capture(HWND window, bool withFrame = false);

}  // namespace testsupport
