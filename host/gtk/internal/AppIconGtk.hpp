// The application icon, a 32 x 32 PNG compiled into the program.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace host {

// A new reference to the decoded icon, or null should the image not decode.
GdkPixbuf* LoadAppIcon();

}  // namespace host
