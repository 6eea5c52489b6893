/*
 * Lets the user edit a pitch as text and keeps the result only on OK. DoModal passes the object as
 * the dialog's creation parameter; DialogProc stores it with the window and forwards messages to
 * OnMessage. The text field holds the working value, which the arrows read, step and write back.
 */
#include "host/win32/ReferencePitchDlgWin32.hpp"

#include <commctrl.h>

#include <string>

#include "host/core/ReferencePitch.hpp"
#include "host/win32/ResourceIds.hpp"

namespace host {

bool CReferencePitchDlg::DoModal(HWND owner)
{
    return DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(IDD_REFERENCE_PITCH), owner,
                           &CReferencePitchDlg::DialogProc, reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR CALLBACK CReferencePitchDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* dialog = reinterpret_cast<CReferencePitchDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and get default
    // handling.
    return dialog != nullptr ? dialog->OnMessage(window, message, wParam, lParam) : FALSE;
}

INT_PTR CReferencePitchDlg::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(window, IDC_REFERENCE_PITCH, ReferencePitchText(m_referenceHz).c_str());
        // The arrows' own position stays in the middle of a range where the
        // up arrow counts up; the field holds the pitch.
        SendDlgItemMessageW(window, IDC_REFERENCE_SPIN, UDM_SETRANGE32, 0, 2);
        SendDlgItemMessageW(window, IDC_REFERENCE_SPIN, UDM_SETPOS32, 0, 1);
        return TRUE;
    case WM_NOTIFY: {
        // The arrows step the field's pitch by a tenth, up or down.
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (change->hdr.idFrom != IDC_REFERENCE_SPIN || change->hdr.code != UDN_DELTAPOS) {
            return FALSE;
        }
        // From 440.0, an iDelta of -1 gives 439.9; the clamp stops the stepping at the range's
        // ends.
        const float hz = ClampReferencePitch(FieldHz(window) + 0.1 * change->iDelta);
        SetDlgItemTextA(window, IDC_REFERENCE_PITCH, ReferencePitchText(hz).c_str());
        // A dialog procedure returns a notification's result through DWLP_MSGRESULT; nonzero
        // refuses the spin control's own move, leaving it at 1 with room both ways.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);  // the arrows' position stays
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            m_referenceHz = FieldHz(window);
            EndDialog(window, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(window, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// An unreadable field falls back on the pitch the dialog opened with, since m_referenceHz changes
// only at OK.
float CReferencePitchDlg::FieldHz(HWND window) const
{
    char text[32] = {};
    GetDlgItemTextA(window, IDC_REFERENCE_PITCH, text, sizeof text);
    return ReferencePitchFromText(text, m_referenceHz);
}

}  // namespace host
