// CAboutDlg: the "About Tuner" box with the application icon and the line
// "Version 1.1 (4)". Modal over the main dialog, whose timer and capture go
// on meanwhile, so the tuner keeps working behind it.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace host {

class CAboutDlg {
public:
    // The text of the version line.
    static std::string VersionLine();

    // Shows the box until OK or close; owner is the window it belongs to.
    void DoModal(GtkWindow* owner, GdkPixbuf* icon);
};

}  // namespace host
