#include "host/gtk/TunerHostAppGtk.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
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

// GTK takes its window scale from GDK_SCALE or from a settings daemon, never
// from Xft.dpi, which the plug-in's editor reads when GDK_SCALE is not set.
// So then GTK is given the scale the editor will take, and the dialog, its
// fonts and the editor agree. GTK does take its font resolution from
// Xft.dpi, though, and draws text at that resolution times the window
// scale: the resolution it is given is Xft.dpi divided by the scale, so that
// text is as large as in the other programs on that desktop, and at 192 dpi
// the dialog is the one GDK_SCALE=2 shows.
void CTunerHostApp::FollowTheEditorsScale()
{
    if (gui::displayScaleFromGdkScale(g_getenv("GDK_SCALE")) != 0) {
        return;  // GTK and the editor both read it
    }
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    Display* xDisplay = gdk_x11_display_get_xdisplay(display);
    const int scale = gui::displayScaleFromResources(XResourceManagerString(xDisplay));
    gdk_x11_display_set_window_scale(display, scale);
    const char* dpiText = XGetDefault(xDisplay, "Xft", "dpi");
    const double dotsPerInch = dpiText != nullptr ? std::strtod(dpiText, nullptr) : 0.0;
    if (scale > 1 && dotsPerInch > 0.0) {
        // GtkSettings counts the resolution in 1024ths of a dot per inch.
        const int resolution = static_cast<int>(std::lround(dotsPerInch * 1024.0 / scale));
        g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", resolution, nullptr);
    }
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
