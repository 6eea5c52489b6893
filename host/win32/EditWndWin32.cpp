/*
 * Ties a bare child window's life to a C++ object: Create registers the window class, makes the
 * window and hands it to an EditWnd, whose destructor destroys it. A failure at any step yields
 * null.
 */
#include "host/win32/EditWndWin32.hpp"

#include <new>

namespace host {
namespace {

constexpr wchar_t kClassName[] = L"TonewiseEditWnd";

bool RegisterEditWndClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    // From the second Create on, the class exists already, which counts as success.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<EditorWindow> EditWnd::Create(HINSTANCE instance, HWND parent, int x, int y,
                                              int widthPx, int heightPx)
{
    if (!RegisterEditWndClass(instance)) {
        return nullptr;
    }
    HWND window = CreateWindowExW(0, kClassName, L"EditWnd", WS_CHILD | WS_VISIBLE, x, y, widthPx,
                                  heightPx, parent, nullptr, instance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    std::unique_ptr<EditorWindow> created(new (std::nothrow) EditWnd(window));
    // Without an EditWnd nothing would own the window, so it is destroyed here and the caller gets
    // null.
    if (created == nullptr) {
        DestroyWindow(window);
    }
    return created;
}

EditWnd::~EditWnd()
{
    DestroyWindow(m_hWnd);
}

}  // namespace host
