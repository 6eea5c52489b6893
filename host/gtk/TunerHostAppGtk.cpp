#include "host/gtk/TunerHostAppGtk.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "gui/DisplayScale.hpp"
#include "host/core/AppDirectory.hpp"
#include "host/gtk/TunerHostDlgGtk.hpp"
#include "host/gtk/internal/AppIconGtk.hpp"

namespace host {

int CTunerHostApp::InitInstance()
{
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: Cannot open X display \"%s\"\n", ProgramName().c_str(),
                     display != nullptr ? display : "");
        return 1;
    }
    FollowTheEditorsScale();
    g_set_prgname(ProgramName().c_str());
    if (GdkPixbuf* icon = LoadAppIcon()) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
    TunerHostDlgGtk dialog;
    dialog.DoModal();
    return 0;
}

// GTK takes its scale from GDK_SCALE or from a settings daemon, never from
// Xft.dpi, which the plug-in's editor reads when GDK_SCALE is not set. So
// then GTK is given the scale the editor will take, and the dialog, its
// fonts and the editor agree.
void CTunerHostApp::FollowTheEditorsScale()
{
    if (gui::displayScaleFromGdkScale(g_getenv("GDK_SCALE")) != 0) {
        return;  // GTK and the editor both read it
    }
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    const char* resources = XResourceManagerString(gdk_x11_display_get_xdisplay(display));
    gdk_x11_display_set_window_scale(display, gui::displayScaleFromResources(resources));
}

std::string CTunerHostApp::GetAppDirectory()
{
    const std::string path = ExecutablePath();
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
