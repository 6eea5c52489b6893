// Modal error boxes: a GtkMessageDialog of the error type with one OK button,
// titled with the program's name. The text also goes to stderr, prefixed with
// the program's name, for whoever started the program from a terminal.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace host {

void ShowErrorBox(GtkWindow* owner, const std::string& text);

}  // namespace host
