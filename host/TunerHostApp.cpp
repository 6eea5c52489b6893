/*
 * Brings up GTK on X11, runs the main dialog until it ends, and derives the program's directory
 * and name from the executable's path.
 */
#include "host/TunerHostApp.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "host/AppDirectory.hpp"
#include "host/TunerHostDlg.hpp"
#include "host/internal/AppIcon.hpp"

namespace host {

// Gives 1 only when GTK cannot initialise; a dialog that ends on a start-up error still gives 0.
int CTunerHostApp::InitInstance()
{
    // Must precede gtk_init_check, which opens the display with the backends allowed by then.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: Cannot open X display \"%s\"\n", ProgramName().c_str(),
                     display != nullptr ? display : "");
        return 1;
    }
    g_set_prgname(ProgramName().c_str());
    if (GdkPixbuf* icon = LoadAppIcon()) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
    CTunerHostDlg dialog;
    dialog.DoModal();
    return 0;
}

std::string CTunerHostApp::GetAppDirectory()
{
    const std::string path = ExecutablePath();
    // Callers append a file name directly, so an empty path yields plain "tuner.so".
    return path.empty() ? path : DirectoryOfPath(path);
}

const std::string& CTunerHostApp::ProgramName()
{
    static const std::string name = [] {
        const std::string fileName = FileNameOfPath(ExecutablePath());
        return fileName.empty() ? std::string("tunerhost") : fileName;
    }();
    return name;
}

}  // namespace host
