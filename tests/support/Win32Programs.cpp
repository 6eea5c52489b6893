/*
 * Starts other programs and looks at them through Win32 calls. Program holds the process handle
 * and finds the process's top-level windows; the free functions then take such a window and read
 * its text, class, controls, list entries or pixels. Both window searches hand a small struct to
 * the enumeration callback through its LPARAM and stop at the first match. A failed start or
 * search shows in the returned values, not as an exception.
 */
#include "tests/support/Win32Programs.hpp"

#include <cstdlib>
#include <iterator>

namespace testsupport {

std::string TextOf(HWND window)
{
    // The zeroed buffer makes a failed call give an empty string; longer text is cut to 511 bytes.
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool WineMenuBuilderIsOff()
{
    const char* overrides = std::getenv("WINEDLLOVERRIDES");
    // The added semicolons let the entry match at either end of the list, and only as a whole:
    // "winemenubuilder.exe=d" alone becomes ";winemenubuilder.exe=d;" and is found.
    return overrides != nullptr &&
           (";" + std::string(overrides) + ";").find(";winemenubuilder.exe=d;") !=
               std::string::npos;
}

Program::Program(const std::string& file, const std::string& arguments)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The quotes keep a path with spaces together as the program's first argument.
    std::string commandLine = "\"" + file + "\"" + (arguments.empty() ? "" : " " + arguments);
    const std::string directory = file.substr(0, file.find_last_of("\\/") + 1);
    if (CreateProcessA(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &m_info)) {
        // Only the process handle is kept: while it is open, the exit status stays readable and
        // the process id is not reused.
        CloseHandle(m_info.hThread);
    } else {
        // A null hProcess is what IsStarted(), WaitForExit() and the destructor go by.
        m_info = PROCESS_INFORMATION{};
    }
}

Program::~Program()
{
    if (m_info.hProcess != nullptr) {
        // A limit of 0 only asks whether the program still runs, so one that has ended is left
        // alone.
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_info.hProcess, 99);
        }
        CloseHandle(m_info.hProcess);
    }
}

HWND Program::Window(const char* title, const char* className) const
{
    struct Search {
        DWORD process;
        const char* title;
        const char* className;
        HWND found;
    } search{m_info.dwProcessId, title, className, nullptr};
    // The callback is a plain function pointer, so the lambda cannot capture and gets its data
    // through LPARAM.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The process is compared first, so texts are read from this program's windows only.
            // The title has to match exactly.
            if (owner == s->process && TextOf(window) == s->title &&
                (s->className == nullptr || ClassOf(window) == s->className)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Program::WaitForWindow(const char* title, const char* className) const
{
    HWND window = nullptr;
    // Looks the window up again on each try, since it may not exist or have its title yet.
    WaitUntil([&] {
        window = Window(title, className);
        return window != nullptr && IsWindowVisible(window);
    });
    return window;
}

long Program::WaitForExit(DWORD limitMs) const
{
    // A program that never started gives -1 at once, without waiting.
    if (m_info.hProcess == nullptr ||
        WaitForSingleObject(m_info.hProcess, limitMs) != WAIT_OBJECT_0) {
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return long(code);
}

HWND ChildOfClass(HWND parent, const char* className)
{
    struct Search {
        const char* className;
        HWND found;
    } search{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            // The comparison is exact, case included, so className has to be spelled as the class
            // was registered.
            if (ClassOf(window) == s->className) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The box's window is a Unicode one: the text is asked for as such and
// converted.
std::vector<std::string> ComboEntries(HWND combo)
{
    std::vector<std::string> entries;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. It leaves out the
        // closing zero: 255 characters fit, 256 do not.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) >= LRESULT(std::size(text))) {
            // The placeholder keeps each entry at its index in the box.
            entries.push_back("(too long)");
            continue;
        }
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        char narrow[512] = {};
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        entries.push_back(narrow);
    }
    return entries;
}

// Read from the screen, as a program cannot read another's window surface.
guitest::Screenshot Capture(HWND window, bool withFrame)
{
    RECT area{};
    if (withFrame) {
        GetWindowRect(window, &area);
    } else {
        GetClientRect(window, &area);
        // The client area starts at 0,0 in its own coordinates; its two corners are mapped to the
        // screen, where BitBlt reads.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    guitest::Screenshot shot;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory. At 32 bits a pixel the rows have no
    // padding, so one index runs through the whole image.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && width > 0 && height > 0) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GDI may hold drawing calls back; the copy has to be finished before the bits are read
        // directly.
        GdiFlush();
        shot.width = width;
        shot.height = height;
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i) {
            // A pixel is 0x00RRGGBB: 0x00FF8000 gives 255, 128, 0. The top byte carries no alpha,
            // so 255 is set.
            shot.pixels.push_back(gui::CColor{uint8_t(pixels[i] >> 16), uint8_t(pixels[i] >> 8),
                                              uint8_t(pixels[i]), 255});
        }
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, previous);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

}  // namespace testsupport
