// CAboutDlg on Windows: the "About Tuner" box of dialog template 100, with
// the application icon and the line "Version 1.1 (4)" in control 1008.
// Modal over the main dialog, whose timer and capture go on meanwhile, so
// the tuner keeps working behind it.
#pragma once

#include <windows.h>

namespace host {

class CAboutDlg {
public:
    explicit CAboutDlg(HINSTANCE instance) : m_hInstance(instance) {}

    // Shows the box until OK, Escape or its close box; owner is disabled
    // meanwhile.
    void DoModal(HWND owner);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE m_hInstance;
};

}  // namespace host
