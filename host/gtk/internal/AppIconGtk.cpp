/*
 * Decodes the PNG bytes compiled into the program into a pixbuf whose reference the caller must
 * release.
 */
#include "host/gtk/internal/AppIconGtk.hpp"

#include <cstddef>

namespace host {

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPngSize;

GdkPixbuf* LoadAppIcon()
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) {
        return nullptr;
    }
    GdkPixbuf* icon = nullptr;
    const bool decoded = gdk_pixbuf_loader_write(loader, kAppIconPng, kAppIconPngSize, nullptr);
    // The close stands first in the test, so it runs even after a failed write.
    if (gdk_pixbuf_loader_close(loader, nullptr) && decoded) {
        icon = gdk_pixbuf_loader_get_pixbuf(loader);
        if (icon != nullptr) {
            // Keeps the pixbuf alive past the loader's own unref below.
            g_object_ref(icon);
        }
    }
    g_object_unref(loader);
    return icon;
}

}  // namespace host
