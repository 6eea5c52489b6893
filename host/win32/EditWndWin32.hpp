// "EditWnd": the child window of the main dialog that a plug-in's editor is
// opened into (EditorWindow.hpp). A plain window of a class of tunerhost's
// own; the plug-in makes its own window inside it.
#pragma once

#include <windows.h>

#include <memory>

#include "host/core/EditorWindow.hpp"

namespace host {

class EditWnd final : public EditorWindow {
public:
    // A WS_CHILD | WS_VISIBLE window titled "EditWnd" at (x, y) of parent's
    // client area, of widthPx x heightPx, control id 0. Null when it cannot
    // be made.
    static std::unique_ptr<EditorWindow> Create(HINSTANCE instance, HWND parent, int x, int y,
                                                int widthPx, int heightPx);

    ~EditWnd() override;  // DestroyWindow
    void* NativeHandle() const override { return m_hWnd; }

private:
    explicit EditWnd(HWND window) : m_hWnd(window) {}

    HWND m_hWnd;
};

}  // namespace host
