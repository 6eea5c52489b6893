// The editor window on GTK: a drawing area placed in the dialog's client
// area and backed by a native X11 window, whose id the plug-in receives.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "host/core/EditorWindow.hpp"

namespace host {

class EditorWindowGtk final : public EditorWindow {
public:
    // Puts a drawing area that holds widthPx x heightPx device pixels at
    // (x, y) (GTK units) of client: at a GTK scale factor above 1 the area
    // is that many times smaller in GTK's units. Realizes it as a native X11
    // window and makes sure the X server knows it before returning, since
    // the plug-in looks it up on its own connection. Null when no native
    // window can be had.
    static std::unique_ptr<EditorWindow> Create(GtkFixed* client, int x, int y, int widthPx,
                                                int heightPx);

    ~EditorWindowGtk() override;  // destroys the drawing area and its X window
    void* NativeHandle() const override;

private:
    EditorWindowGtk(GtkWidget* area, unsigned long xid) : m_area(area), m_xid(xid) {}

    GtkWidget* m_area;
    unsigned long m_xid;
};

}  // namespace host
