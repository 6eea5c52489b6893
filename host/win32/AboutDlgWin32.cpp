/*
 * Runs a modal box from a dialog template; its procedure keeps no state, so DoModal hands it no
 * object pointer.
 */
#include "host/win32/AboutDlgWin32.hpp"

#include "host/core/VersionInfo.hpp"
#include "host/win32/ResourceIds.hpp"

namespace host {

void CAboutDlg::DoModal(HWND owner)
{
    DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, &CAboutDlg::DialogProc, 0);
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(window, IDC_VERSION_LINE, AboutVersionLine().c_str());
        return TRUE;
    case WM_COMMAND:
        // Escape and the close box reach the procedure as IDCANCEL; EndDialog then lets DoModal
        // return.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace host
