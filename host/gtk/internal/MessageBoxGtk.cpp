/*
 * Shows the error text in a modal dialog and returns once the dialog is answered or closed.
 */
#include "host/gtk/internal/MessageBoxGtk.hpp"

#include "host/gtk/TunerHostAppGtk.hpp"

namespace host {

void ShowErrorBox(GtkWindow* owner, const std::string& text)
{
    const std::string& programName = CTunerHostApp::ProgramName();
    // Passing the text through "%s" keeps a percent sign in it literal.
    GtkWidget* box = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), programName.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace host
