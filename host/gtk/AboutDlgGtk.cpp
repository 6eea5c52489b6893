/*
 * Builds the box anew for each DoModal call, blocks in gtk_dialog_run until the user answers, then
 * destroys it; nothing is kept between calls.
 */
#include "host/gtk/AboutDlgGtk.hpp"

#include "host/core/VersionInfo.hpp"

namespace host {

std::string CAboutDlg::VersionLine()
{
    return AboutVersionLine();
}

void CAboutDlg::DoModal(GtkWindow* owner, GdkPixbuf* icon)
{
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "About Tuner", owner,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "OK",
        GTK_RESPONSE_OK, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    // The image takes its own reference to icon, so the caller keeps its own; a null icon falls
    // back to one from the icon theme.
    GtkWidget* image =
        icon != nullptr ? gtk_image_new_from_pixbuf(icon)
                        : gtk_image_new_from_icon_name("audio-input-microphone", GTK_ICON_SIZE_DND);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    GtkWidget* versionLine = gtk_label_new(VersionLine().c_str());
    gtk_label_set_use_underline(GTK_LABEL(versionLine), FALSE);
    gtk_widget_set_name(versionLine, "version-line");
    gtk_label_set_xalign(GTK_LABEL(versionLine), 0.0f);
    gtk_box_pack_start(GTK_BOX(row), versionLine, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row);
    // gtk_dialog_run shows the dialog itself but not the widgets packed into it.
    gtk_widget_show_all(row);

    gtk_dialog_run(GTK_DIALOG(dialog));
    // A response ends the run but leaves the dialog standing, so it is destroyed here.
    gtk_widget_destroy(dialog);
}

}  // namespace host
