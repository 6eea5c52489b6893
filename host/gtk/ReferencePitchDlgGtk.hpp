// The "Reference pitch" dialog on GTK: a spin button for the pitch of A4 that
// the precise tuner names its notes against, 400.0 to 480.0 Hz in tenths
// (host/core/ReferencePitch.hpp).
#pragma once

#include <gtk/gtk.h>

#include "host/core/ReferencePitch.hpp"

namespace host {

class CReferencePitchDlg {
public:
    explicit CReferencePitchDlg(float referenceHz) : m_referenceHz(referenceHz) {}

    // Runs the dialog modal over owner. True when the user chose OK (or
    // pressed Enter); GetReferenceHz then answers the chosen pitch.
    bool DoModal(GtkWindow* owner);

    float GetReferenceHz() const { return m_referenceHz; }

private:
    float m_referenceHz;
};

}  // namespace host
