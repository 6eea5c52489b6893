// Modal error boxes: a GtkMessageDialog of the error type with one OK button,
// titled with the program's name. (CTunerHostDlg also puts the text on
// stderr.)
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace host {

void ShowErrorBox(GtkWindow* owner, const std::string& text);

}  // namespace host
