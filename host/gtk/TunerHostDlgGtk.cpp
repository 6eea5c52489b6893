#include "host/gtk/TunerHostDlgGtk.hpp"

#include <algorithm>

#include "host/core/DialogLayout.hpp"
#include "host/gtk/AboutDlgGtk.hpp"
#include "host/gtk/ReferencePitchDlgGtk.hpp"
#include "host/gtk/TunerHostAppGtk.hpp"
#include "host/gtk/internal/AppIconGtk.hpp"
#include "host/gtk/internal/EditorWindowGtk.hpp"
#include "host/gtk/internal/MessageBoxGtk.hpp"

namespace host {
namespace {

constexpr char kWindowTitle[] = "Tonewise";

// The dialog's starting layout in pixels: a client area of 194 x 63 with the
// combo box 173 wide at (11, 33), the classic dialog template of 129 x 39
// dialog units with its combo box at (7, 20), 115 units wide, at 96 dpi.
// The client area starts at the window's left edge, so the combo box's left
// is also the margin that the editor gets around it.
constexpr int kClientWidthPx = 194;
constexpr int kClientHeightPx = 63;
constexpr int kComboLeftPx = 11;
constexpr int kComboTopPx = 33;
constexpr int kComboWidthPx = 173;
// Room under the combo box when GTK's combo box is taller than the template's.
constexpr int kComboBottomGapPx = 8;
// The most characters the box widens to for its widest row: a device's
// description can be a paragraph.
constexpr int kComboMostChars = 60;

// The two tuners from the program's own directory.
TunerModules ModulesBesideTheProgram()
{
    const std::string directory = CTunerHostApp::GetAppDirectory();
    return TunerModules{directory + "tuner.so", directory + "tuner-precise.so"};
}

}  // namespace

TunerHostDlgGtk::TunerHostDlgGtk()
    : m_hIcon(LoadAppIcon()),
      m_pWindow(nullptr),
      m_pClient(nullptr),
      m_pCombo(nullptr),
      m_pContextMenu(nullptr),
      m_pLoop(g_main_loop_new(nullptr, FALSE)),
      m_nTimer(0),
      m_bEnded(false),
      m_bFillingCombo(false),
      m_bSyncingMenus(false),
      m_nPopupRow(-1),
      m_pFailureNotice(nullptr),
      m_dialog(*this, ModulesBesideTheProgram(), CTunerHostApp::ProgramName())
{}

TunerHostDlgGtk::~TunerHostDlgGtk()
{
    m_dialog.OnDestroy();
    DestroyWindow();
    g_main_loop_unref(m_pLoop);
    if (m_hIcon != nullptr) {
        g_object_unref(m_hIcon);
    }
}

void TunerHostDlgGtk::DoModal()
{
    BuildWindow();
    m_dialog.OnInitDialog();
    if (!m_bEnded) {
        gtk_widget_show_all(m_pWindow);
        g_main_loop_run(m_pLoop);
    }
    m_dialog.OnDestroy();
    DestroyWindow();
}

void TunerHostDlgGtk::BuildWindow()
{
    m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_pWindow), kWindowTitle);
    gtk_window_set_resizable(GTK_WINDOW(m_pWindow), FALSE);
    gtk_window_move(GTK_WINDOW(m_pWindow), 0, 0);
    if (m_hIcon != nullptr) {
        gtk_window_set_icon(GTK_WINDOW(m_pWindow), m_hIcon);
    }

    // X11 offers no system menu to extend: the menu sits behind a button in
    // the header bar.
    GtkWidget* headerBar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(headerBar), kWindowTitle);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(headerBar), TRUE);
    GtkWidget* menuButton = gtk_menu_button_new();
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(menuButton), NewAppMenu());
    gtk_button_set_image(GTK_BUTTON(menuButton),
                         gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_header_bar_pack_end(GTK_HEADER_BAR(headerBar), menuButton);
    gtk_window_set_titlebar(GTK_WINDOW(m_pWindow), headerBar);

    // The same entries in a context menu of the client area (and of the
    // editor, whose clicks the plug-in leaves to its parent).
    m_pContextMenu = NewAppMenu();
    GtkWidget* clickArea = gtk_event_box_new();
    g_signal_connect(clickArea, "button-press-event", G_CALLBACK(ButtonPressThunk), this);

    m_pClient = gtk_fixed_new();
    m_pCombo = gtk_combo_box_text_new_with_entry();
    gtk_widget_set_size_request(m_pCombo, kComboWidthPx, -1);
    gtk_fixed_put(GTK_FIXED(m_pClient), m_pCombo, kComboLeftPx, kComboTopPx);
    gtk_container_add(GTK_CONTAINER(clickArea), m_pClient);
    gtk_container_add(GTK_CONTAINER(m_pWindow), clickArea);
    // Shown now (the window itself only after start-up): a hidden widget
    // measures 0, and the layout needs the combo box's height.
    gtk_widget_show_all(clickArea);

    g_signal_connect(m_pCombo, "changed", G_CALLBACK(DeviceSelectedThunk), this);
    g_signal_connect(m_pCombo, "notify::popup-shown", G_CALLBACK(PopupShownThunk), this);
    g_signal_connect(m_pWindow, "delete-event", G_CALLBACK(DeleteThunk), this);
    g_signal_connect(m_pWindow, "key-press-event", G_CALLBACK(KeyPressThunk), this);
}

GtkWidget* TunerHostDlgGtk::NewAppMenu()
{
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* preciseItem = gtk_check_menu_item_new_with_mnemonic("_Precise analysis");
    g_signal_connect(preciseItem, "toggled", G_CALLBACK(PreciseToggledThunk), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), preciseItem);
    m_preciseItems.push_back(preciseItem);
    GtkWidget* referenceItem = gtk_menu_item_new_with_mnemonic("_Reference pitch...");
    g_signal_connect(referenceItem, "activate", G_CALLBACK(ReferencePitchThunk), this);
    gtk_widget_set_sensitive(referenceItem, FALSE);  // with the precise analysis only
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), referenceItem);
    m_referenceItems.push_back(referenceItem);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    GtkWidget* aboutItem = gtk_menu_item_new_with_mnemonic("_About tunerhost...");
    g_signal_connect(aboutItem, "activate", G_CALLBACK(AboutThunk), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), aboutItem);
    gtk_widget_show_all(menu);
    return menu;
}

EditorPosition TunerHostDlgGtk::LayOutAroundEditor(const EditorSize& editor)
{
    int comboHeightPx = 0;
    gtk_widget_get_preferred_height(m_pCombo, nullptr, &comboHeightPx);
    // As wide as the device box made it, as high as without an editor.
    int requestedWidthPx = -1;
    gtk_widget_get_size_request(m_pClient, &requestedWidthPx, nullptr);
    DialogGeometry dialog{};
    dialog.comboLeftInWindowPx = kComboLeftPx;
    dialog.clientWidthPx = std::max(kClientWidthPx, requestedWidthPx);
    dialog.clientHeightPx =
        std::max(kClientHeightPx, kComboTopPx + comboHeightPx + kComboBottomGapPx);
    const int scale = gtk_widget_get_scale_factor(m_pClient);
    const EditorPlacement placement = PlaceEditor(dialog, WidgetUnitsFor(editor.widthPx, scale),
                                                  WidgetUnitsFor(editor.heightPx, scale));
    gtk_widget_set_size_request(m_pClient, placement.clientWidthPx, placement.clientHeightPx);
    return EditorPosition{placement.editorXPx, placement.editorYPx};
}

void TunerHostDlgGtk::FillDeviceBox(const DeviceMenu& menu)
{
    m_bFillingCombo = true;
    GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(m_pCombo);
    gtk_combo_box_text_remove_all(box);
    for (const DeviceMenuEntry& entry : menu.entries) {
        gtk_combo_box_text_append(box, entry.deviceId.c_str(), entry.text.c_str());
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(m_pCombo), menu.selectedIndex);
    gtk_widget_set_sensitive(m_pCombo, menu.enabled);
    m_bFillingCombo = false;
    FitDeviceBoxTo(menu);
}

void TunerHostDlgGtk::FitDeviceBoxTo(const DeviceMenu& menu)
{
    // An entry asks for its width in characters of its font's approximate
    // width (the wider of a letter's and a digit's), whatever text it holds.
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(m_pCombo));
    PangoContext* context = gtk_widget_get_pango_context(entry);
    PangoFontMetrics* metrics = pango_context_get_metrics(
        context, pango_context_get_font_description(context), pango_context_get_language(context));
    const int charPx =
        PANGO_PIXELS(std::max(pango_font_metrics_get_approximate_char_width(metrics),
                              pango_font_metrics_get_approximate_digit_width(metrics)));
    pango_font_metrics_unref(metrics);
    PangoLayout* layout = gtk_widget_create_pango_layout(entry, nullptr);
    int widestPx = 0;
    for (const DeviceMenuEntry& row : menu.entries) {
        int widthPx = 0;
        pango_layout_set_text(layout, row.text.c_str(), -1);
        pango_layout_get_pixel_size(layout, &widthPx, nullptr);
        widestPx = std::max(widestPx, widthPx);
    }
    g_object_unref(layout);
    if (charPx <= 0) {
        return;
    }
    // One more for the cursor after the last character.
    const int chars = std::min((widestPx + charPx - 1) / charPx + 1, kComboMostChars);
    if (chars > gtk_entry_get_width_chars(GTK_ENTRY(entry))) {
        gtk_entry_set_width_chars(GTK_ENTRY(entry), chars);
    }
    int comboWidthPx = 0;
    gtk_widget_get_preferred_width(m_pCombo, &comboWidthPx, nullptr);
    int clientWidthPx = -1;
    int clientHeightPx = -1;
    gtk_widget_get_size_request(m_pClient, &clientWidthPx, &clientHeightPx);
    clientWidthPx = ClientWidthForDeviceBox(std::max(clientWidthPx, kClientWidthPx), kComboLeftPx,
                                            comboWidthPx);
    gtk_widget_set_size_request(m_pClient, clientWidthPx, clientHeightPx);
}

void TunerHostDlgGtk::FocusDeviceBox()
{
    gtk_widget_grab_focus(m_pCombo);
}

void TunerHostDlgGtk::StartTickTimer(int intervalMs)
{
    m_nTimer = g_timeout_add(static_cast<guint>(intervalMs), &TickThunk, this);
}

void TunerHostDlgGtk::StopTickTimer()
{
    if (m_nTimer != 0) {
        g_source_remove(m_nTimer);
        m_nTimer = 0;
    }
}

void TunerHostDlgGtk::ArmCaptureFailureNotice()
{
    DisarmCaptureFailureNotice();
    m_pFailureNotice = g_idle_source_new();
    g_source_set_callback(m_pFailureNotice, &CaptureFailureThunk, this, nullptr);
}

void TunerHostDlgGtk::PostCaptureFailureNotice()
{
    // Wakes the GTK thread; the capture loop has ended, so this may lock.
    g_source_attach(m_pFailureNotice, nullptr);
}

void TunerHostDlgGtk::DisarmCaptureFailureNotice()
{
    if (m_pFailureNotice != nullptr) {
        g_source_destroy(m_pFailureNotice);  // also when it is waiting to run
        g_source_unref(m_pFailureNotice);
        m_pFailureNotice = nullptr;
    }
}

void TunerHostDlgGtk::ShowAnalysis(bool precise)
{
    m_bSyncingMenus = true;
    for (GtkWidget* item : m_preciseItems) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), precise ? TRUE : FALSE);
    }
    for (GtkWidget* item : m_referenceItems) {
        gtk_widget_set_sensitive(item, precise ? TRUE : FALSE);
    }
    m_bSyncingMenus = false;
}

bool TunerHostDlgGtk::AskReferencePitch(float& referenceHz)
{
    CReferencePitchDlg dialog(referenceHz);
    if (!dialog.DoModal(GTK_WINDOW(m_pWindow))) {
        return false;
    }
    referenceHz = dialog.GetReferenceHz();
    return true;
}

void TunerHostDlgGtk::ShowErrorBox(const std::string& text)
{
    host::ShowErrorBox(GTK_WINDOW(m_pWindow), text);
}

std::unique_ptr<EditorWindow> TunerHostDlgGtk::CreateEditorWindow(int x, int y, int widthPx,
                                                                  int heightPx)
{
    return EditorWindowGtk::Create(GTK_FIXED(m_pClient), x, y, widthPx, heightPx);
}

void TunerHostDlgGtk::EndDialog()
{
    m_bEnded = true;
    if (g_main_loop_is_running(m_pLoop)) {
        g_main_loop_quit(m_pLoop);
    }
}

void TunerHostDlgGtk::DestroyWindow()
{
    if (m_pWindow != nullptr) {
        gtk_widget_destroy(m_pContextMenu);
        gtk_widget_destroy(m_pWindow);
        m_pContextMenu = nullptr;
        m_pWindow = nullptr;
    }
}

void TunerHostDlgGtk::OnPopupShown()
{
    gboolean shown = FALSE;
    g_object_get(m_pCombo, "popup-shown", &shown, nullptr);
    if (!shown) {
        return;
    }
    m_nPopupRow = gtk_combo_box_get_active(GTK_COMBO_BOX(m_pCombo));
    // The popup's rows are menu items, made anew whenever the box is filled.
    for (GList* menu = gtk_menu_get_for_attach_widget(m_pCombo); menu != nullptr;
         menu = menu->next) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu->data));
        for (GList* item = items; item != nullptr; item = item->next) {
            g_signal_handlers_disconnect_by_func(
                item->data, reinterpret_cast<gpointer>(&PopupRowActivatedThunk), this);
            g_signal_connect(item->data, "activate", G_CALLBACK(PopupRowActivatedThunk), this);
        }
        g_list_free(items);
    }
}

void TunerHostDlgGtk::OnPopupRowActivated()
{
    // The combo box has made the row active by now. Another row than the one
    // active when the popup opened was handled by "changed"; the same row is
    // a choice that GTK announces no other way.
    const int popupRow = m_nPopupRow;
    m_nPopupRow = -1;
    if (popupRow >= 0 && gtk_combo_box_get_active(GTK_COMBO_BOX(m_pCombo)) == popupRow) {
        OnDeviceSelected();
    }
}

void TunerHostDlgGtk::OnDeviceSelected()
{
    if (!m_bFillingCombo) {
        // -1 when text was typed into the entry.
        m_dialog.OnDeviceChosen(gtk_combo_box_get_active(GTK_COMBO_BOX(m_pCombo)));
    }
}

void TunerHostDlgGtk::OnAbout()
{
    CAboutDlg about;
    about.DoModal(GTK_WINDOW(m_pWindow), m_hIcon);
}

void TunerHostDlgGtk::DeviceSelectedThunk(GtkComboBox*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->OnDeviceSelected();
}

void TunerHostDlgGtk::PopupShownThunk(GObject*, GParamSpec*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->OnPopupShown();
}

void TunerHostDlgGtk::PopupRowActivatedThunk(GtkMenuItem*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->OnPopupRowActivated();
}

gboolean TunerHostDlgGtk::TickThunk(gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->m_dialog.OnTick();
    return G_SOURCE_CONTINUE;
}

gboolean TunerHostDlgGtk::CaptureFailureThunk(gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->m_dialog.OnCaptureFailureNotice();
    return G_SOURCE_REMOVE;
}

gboolean TunerHostDlgGtk::DeleteThunk(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->EndDialog();
    return TRUE;  // the window goes in the ordered shutdown, not here
}

gboolean TunerHostDlgGtk::KeyPressThunk(GtkWidget*, GdkEventKey* event, gpointer self)
{
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Escape:
        static_cast<TunerHostDlgGtk*>(self)->EndDialog();
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean TunerHostDlgGtk::ButtonPressThunk(GtkWidget*, GdkEventButton* event, gpointer self)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) {
        return FALSE;
    }
    auto* dialog = static_cast<TunerHostDlgGtk*>(self);
    gtk_menu_popup_at_pointer(GTK_MENU(dialog->m_pContextMenu), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

void TunerHostDlgGtk::PreciseToggledThunk(GtkCheckMenuItem* item, gpointer self)
{
    auto* dialog = static_cast<TunerHostDlgGtk*>(self);
    if (!dialog->m_bSyncingMenus) {
        dialog->m_dialog.OnPreciseChosen(gtk_check_menu_item_get_active(item) != FALSE);
    }
}

void TunerHostDlgGtk::ReferencePitchThunk(GtkMenuItem*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->m_dialog.OnReferencePitchChosen();
}

void TunerHostDlgGtk::AboutThunk(GtkMenuItem*, gpointer self)
{
    static_cast<TunerHostDlgGtk*>(self)->OnAbout();
}

}  // namespace host
