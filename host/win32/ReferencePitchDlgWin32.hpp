// The "Reference pitch" dialog on Windows (template 105): the pitch of A4
// that the precise tuner names its notes against, typed into a field (1009)
// or stepped in tenths by its arrows (1010), 400.0 to 480.0 Hz
// (host/core/ReferencePitch.hpp). Modal over the main dialog, whose timer
// and capture go on meanwhile.
#pragma once

#include <windows.h>

namespace host {

class CReferencePitchDlg {
public:
    CReferencePitchDlg(HINSTANCE instance, float referenceHz)
        : m_hInstance(instance), m_referenceHz(referenceHz)
    {}

    // Runs the dialog modal over owner. True when the user chose OK (or
    // pressed Enter); GetReferenceHz then answers the chosen pitch, the
    // field's number held within the range (the pitch before when the field
    // holds no number).
    bool DoModal(HWND owner);

    float GetReferenceHz() const { return m_referenceHz; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    float FieldHz(HWND window) const;

    HINSTANCE m_hInstance;
    float m_referenceHz;
};

}  // namespace host
