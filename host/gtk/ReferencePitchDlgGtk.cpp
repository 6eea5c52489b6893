/*
 * Builds a modal dialog around m_referenceHz, runs it and, only on OK, writes the spin button's
 * value back to that member, so a cancelled run leaves the old pitch for GetReferenceHz.
 */
#include "host/gtk/ReferencePitchDlgGtk.hpp"

namespace host {

bool CReferencePitchDlg::DoModal(GtkWindow* owner)
{
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "Reference pitch", owner,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel",
        GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    GtkWidget* label = gtk_label_new_with_mnemonic("_A4:");
    GtkWidget* spin = gtk_spin_button_new_with_range(kLowestReferenceHz, kHighestReferenceHz, 0.1);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 1);
    // The spin button clamps a value outside its range to the nearer limit.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), m_referenceHz);
    // Enter in the entry then triggers the default response, OK.
    gtk_entry_set_activates_default(GTK_ENTRY(spin), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), spin);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), spin, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new("Hz"), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row);
    gtk_widget_show_all(row);

    // Escape and the close button give other responses and count as Cancel.
    const bool chosen = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    if (chosen) {
        // Text typed but not yet taken by the spin button counts too.
        gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
        // Must be read before the dialog goes, which takes the spin button with it; a typed 500
        // has become 480.0 by the update.
        m_referenceHz = static_cast<float>(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)));
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

}  // namespace host
