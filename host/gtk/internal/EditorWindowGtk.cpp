#include "host/gtk/internal/EditorWindowGtk.hpp"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "host/core/DialogLayout.hpp"

namespace host {
namespace {

// The grey of the tuner's own background, so that a moment before the
// plug-in paints (or a plug-in that paints less than its rectangle) shows no
// garbage.
constexpr double kBackgroundGrey = 192.0 / 255.0;

gboolean PaintBackground(GtkWidget*, cairo_t* cr, gpointer)
{
    cairo_set_source_rgb(cr, kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    cairo_paint(cr);
    return TRUE;
}

// GTK 3 draws its windows in a visual of its own choosing (one that suits
// OpenGL), which need not be the screen's default. A plug-in commonly makes
// its editor window with the screen's default visual and its parent's
// colormap, which the X server refuses unless the parent has that visual
// too; and one that copies its parent's visual gets the default this way as
// well. So the editor's parent window has the screen's default visual.
void UseScreensDefaultVisual(GtkWidget* area)
{
    GdkScreen* screen = gtk_widget_get_screen(area);
    if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) {
        return;
    }
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    Visual* defaultVisual = DefaultVisual(display, GDK_SCREEN_XNUMBER(screen));
    GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, XVisualIDFromVisual(defaultVisual));
    if (visual != nullptr) {
        gtk_widget_set_visual(area, visual);
    }
}

}  // namespace

std::unique_ptr<EditorWindow> EditorWindowGtk::Create(GtkFixed* client, int x, int y, int widthPx,
                                                      int heightPx)
{
    GtkWidget* area = gtk_drawing_area_new();
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(client));
    gtk_widget_set_size_request(area, std::max(WidgetUnitsFor(widthPx, scale), 1),
                                std::max(WidgetUnitsFor(heightPx, scale), 1));
    UseScreensDefaultVisual(area);
    g_signal_connect(area, "draw", G_CALLBACK(PaintBackground), nullptr);
    gtk_fixed_put(client, area, x, y);
    gtk_widget_realize(area);
    GdkWindow* window = gtk_widget_get_window(area);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window) || !gdk_window_ensure_native(window)) {
        gtk_widget_destroy(area);
        return nullptr;
    }
    const unsigned long xid = GDK_WINDOW_XID(window);
    gdk_display_sync(gdk_window_get_display(window));
    gtk_widget_show(area);
    std::unique_ptr<EditorWindow> editorWindow(new (std::nothrow) EditorWindowGtk(area, xid));
    if (!editorWindow) {
        gtk_widget_destroy(area);
    }
    return editorWindow;
}

EditorWindowGtk::~EditorWindowGtk()
{
    gtk_widget_destroy(m_area);
}

void* EditorWindowGtk::NativeHandle() const
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(m_xid));
}

}  // namespace host
