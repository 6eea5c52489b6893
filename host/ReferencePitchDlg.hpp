// The "Reference pitch" dialog: a spin button for the pitch of A4 that the
// precise tuner names its notes against, 400.0 to 480.0 Hz in tenths.
#pragma once

#include <gtk/gtk.h>

namespace host {

// The range of the precise tuner's "Reference" parameter, which takes the
// pitch as text (effString2Parameter) and keeps its own mapping to 0..1.
constexpr double kLowestReferenceHz = 400.0;
constexpr double kHighestReferenceHz = 480.0;
constexpr float kDefaultReferenceHz = 440.0f;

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
