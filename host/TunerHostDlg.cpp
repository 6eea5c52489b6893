#include "host/TunerHostDlg.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "host/AboutDlg.hpp"
#include "host/DialogLayout.hpp"
#include "host/ReferencePitchDlg.hpp"
#include "host/TunerHostApp.hpp"
#include "host/internal/AppIcon.hpp"
#include "host/internal/EditorWindowGtk.hpp"
#include "host/internal/MessageBoxGtk.hpp"

namespace host {
namespace {

// The standard tuner, which the program starts with, and the precise one,
// which its menu switches to; both from the program's own directory.
constexpr char kPluginFileName[] = "tuner.so";
constexpr char kPrecisePluginFileName[] = "tuner-precise.so";
constexpr int32_t kReferenceParameter = 0;
constexpr char kWindowTitle[] = "Tonewise";
constexpr guint kTickMs = 100;
constexpr float kCaptureSampleRateHz = static_cast<float>(audio::kSampleRateHz);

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

const char* StartFailureText(audio::CaptureStartResult result)
{
    switch (result) {
    case audio::CaptureStartResult::ThreadFailed:
        return "Failed to start audio thread";
    case audio::CaptureStartResult::OpenFailed:
        return "Failed to open audio device";
    case audio::CaptureStartResult::PrepareFailed:
        return "Failed to prepare an audio buffer";
    case audio::CaptureStartResult::QueueFailed:
        return "Failed to add an audio buffer";
    case audio::CaptureStartResult::StartFailed:
        return "Failed to start audio device";
    case audio::CaptureStartResult::Started:
        break;
    }
    return "";
}

}  // namespace

CTunerHostDlg::CTunerHostDlg()
    : m_hIcon(LoadAppIcon()),
      m_capture(static_cast<audio::CaptureSink&>(*this)),
      m_bCapturing(false),
      m_nTimer(0),
      m_nEditorX(0),
      m_nEditorY(0),
      m_bPrecise(false),
      m_referenceHz(kDefaultReferenceHz),
      m_pWindow(nullptr),
      m_pClient(nullptr),
      m_pCombo(nullptr),
      m_pContextMenu(nullptr),
      m_pLoop(g_main_loop_new(nullptr, FALSE)),
      m_bEnded(false),
      m_bFillingCombo(false),
      m_bSyncingMenus(false),
      m_nPopupRow(-1),
      m_pFailureNotice(nullptr),
      m_nCaptureError(0)
{}

CTunerHostDlg::~CTunerHostDlg()
{
    OnDestroy();
    g_main_loop_unref(m_pLoop);
    if (m_hIcon != nullptr) {
        g_object_unref(m_hIcon);
    }
}

void CTunerHostDlg::DoModal()
{
    BuildWindow();
    OnInitDialog();
    if (!m_bEnded) {
        gtk_widget_show_all(m_pWindow);
        g_main_loop_run(m_pLoop);
    }
    OnDestroy();
}

void CTunerHostDlg::BuildWindow()
{
    m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_pWindow), kWindowTitle);
    gtk_window_set_resizable(GTK_WINDOW(m_pWindow), FALSE);
    gtk_window_move(GTK_WINDOW(m_pWindow), 0, 0);
    if (m_hIcon != nullptr) {
        gtk_window_set_icon(GTK_WINDOW(m_pWindow), m_hIcon);
    }

    // X11 offers no system menu to extend: the About entry sits in the menu
    // of a button in the header bar.
    GtkWidget* headerBar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(headerBar), kWindowTitle);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(headerBar), TRUE);
    GtkWidget* menuButton = gtk_menu_button_new();
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(menuButton), NewAppMenu());
    gtk_button_set_image(GTK_BUTTON(menuButton),
                         gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_header_bar_pack_end(GTK_HEADER_BAR(headerBar), menuButton);
    gtk_window_set_titlebar(GTK_WINDOW(m_pWindow), headerBar);

    // The same entry in a context menu of the client area (and of the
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

GtkWidget* CTunerHostDlg::NewAppMenu()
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

void CTunerHostDlg::OnInitDialog()
{
    m_nTimer = g_timeout_add(kTickMs, &TickThunk, this);

    const std::string pluginPath = CTunerHostApp::GetAppDirectory() + kPluginFileName;
    if (!m_pluginWnd.LoadPlugin(pluginPath.c_str())) {
        ShowError("Could not load tuner module");
        EndDialog();
        return;
    }

    LayOutAroundEditor(m_pluginWnd.GetEditorSize(), m_nEditorX, m_nEditorY);
    if (!m_pluginWnd.OpenEditor(*this, m_nEditorX, m_nEditorY)) {
        ShowError("Unable to display tuner module");
        m_pluginWnd.UnloadPlugin();
        EndDialog();
        return;
    }

    const audio::CaptureDeviceList devices = audio::ScanCaptureDevices();
    if (devices.deviceCount == 0) {
        ShowError("No audio input devices available");
        EndDialog();
        return;
    }
    m_devices = devices.suitable;
    const DeviceMenu menu = BuildDeviceMenu(m_devices);
    FillDeviceBox(menu);
    if (menu.startsAtOnce) {
        StartCapture(m_devices.front());
    }
}

void CTunerHostDlg::LayOutAroundEditor(const EditorSize& editor, int& editorX, int& editorY)
{
    int comboHeightPx = 0;
    gtk_widget_get_preferred_height(m_pCombo, nullptr, &comboHeightPx);
    DialogGeometry dialog{};
    dialog.comboLeftInWindowPx = kComboLeftPx;
    dialog.clientWidthPx = kClientWidthPx;
    dialog.clientHeightPx =
        std::max(kClientHeightPx, kComboTopPx + comboHeightPx + kComboBottomGapPx);
    const int scale = gtk_widget_get_scale_factor(m_pClient);
    const EditorPlacement placement = PlaceEditor(dialog, WidgetUnitsFor(editor.widthPx, scale),
                                                  WidgetUnitsFor(editor.heightPx, scale));
    gtk_widget_set_size_request(m_pClient, placement.clientWidthPx, placement.clientHeightPx);
    editorX = placement.editorXPx;
    editorY = placement.editorYPx;
}

void CTunerHostDlg::FillDeviceBox(const DeviceMenu& menu)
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
}

void CTunerHostDlg::StartCapture(const audio::CaptureDevice& device)
{
    if (m_capture.HasThread()) {
        StopCapture();
    }
    DisposeFailureNotice();  // left by a start that made no thread
    m_captureDevice = device;
    m_nCaptureError.store(0, std::memory_order_relaxed);
    m_pFailureNotice = g_idle_source_new();
    g_source_set_callback(m_pFailureNotice, &CaptureFailureThunk, this, nullptr);

    m_bCapturing.store(true, std::memory_order_release);
    const audio::CaptureStartResult result = m_capture.Start(device.id);
    if (result != audio::CaptureStartResult::Started) {
        m_bCapturing.store(false, std::memory_order_release);
        OfferDevicesAgain();
        ShowError(StartFailureText(result));
        return;
    }
    m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz);
}

void CTunerHostDlg::StopCapture()
{
    m_bCapturing.store(false, std::memory_order_release);
    // The count stays until the next start: report it for the capture that
    // ends here, not again when a stopped capture is stopped once more.
    const bool ending = m_capture.HasThread();
    m_capture.Stop();
    DisposeFailureNotice();
    if (ending) {
        ReportOverruns();
    }
}

void CTunerHostDlg::ReportOverruns()
{
    // Audio the device lost while the program could not keep up; the reading
    // around each loss may have been off. Said once per capture, at its end.
    const std::uint64_t overruns = m_capture.OverrunCount();
    if (overruns > 0) {
        std::fprintf(stderr, "%s: Audio device \"%s\" overran %llu %s: audio was lost\n",
                     CTunerHostApp::ProgramName().c_str(), m_captureDevice.description.c_str(),
                     static_cast<unsigned long long>(overruns), overruns == 1 ? "time" : "times");
    }
}

void CTunerHostDlg::DisposeFailureNotice()
{
    if (m_pFailureNotice != nullptr) {
        g_source_destroy(m_pFailureNotice);  // also when it is waiting to run
        g_source_unref(m_pFailureNotice);
        m_pFailureNotice = nullptr;
    }
}

void CTunerHostDlg::OnCaptureBlock(int frameCount, const int16_t* stereoFrames)
{
    if (m_bCapturing.load(std::memory_order_acquire)) {
        m_pluginWnd.Process(frameCount, stereoFrames);
    }
}

void CTunerHostDlg::OnCaptureFailed(int error)
{
    m_nCaptureError.store(error, std::memory_order_relaxed);
    // Wakes the GTK thread; the capture loop has ended, so this may lock.
    g_source_attach(m_pFailureNotice, nullptr);
}

void CTunerHostDlg::OnCaptureFailure()
{
    const int error = m_nCaptureError.load(std::memory_order_relaxed);
    const std::string description = m_captureDevice.description;
    StopCapture();
    OfferDevicesAgain();
    ShowError("Audio device \"" + description +
              "\" stopped working: " + audio::CaptureErrorText(error));
}

void CTunerHostDlg::OfferDevicesAgain()
{
    // Nothing records. The plug-in is switched off, so that its editor stops
    // showing the last reading of a device that is gone ("Not Active" from
    // the next idle on); the next start switches it on again.
    if (m_pluginWnd.IsResumed()) {
        m_pluginWnd.Suspend();
    }
    // The box says so, and every device, the one that failed included, is a
    // different row from the active one.
    FillDeviceBox(BuildDeviceMenuAfterFailure(m_devices));
    gtk_widget_grab_focus(m_pCombo);  // the next thing to do is to pick a device
}

void CTunerHostDlg::OnPopupShown()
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

void CTunerHostDlg::OnPopupRowActivated()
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

void CTunerHostDlg::OnDeviceSelected()
{
    if (m_bFillingCombo) {
        return;
    }
    // Index 0 is the "-- Audio select --" line; -1 means text was typed.
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(m_pCombo));
    if (index <= 0) {
        return;
    }
    const char* deviceId = gtk_combo_box_get_active_id(GTK_COMBO_BOX(m_pCombo));
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(m_pCombo));
    const audio::CaptureDevice device{deviceId != nullptr ? deviceId : "",
                                      text != nullptr ? text : ""};
    g_free(text);
    StartCapture(device);
}

void CTunerHostDlg::OnTick()
{
    if (m_bCapturing.load(std::memory_order_relaxed)) {
        // Does nothing once resumed; retries a resume that failed.
        m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz);
    }
    m_pluginWnd.IdleEditor();
}

void CTunerHostDlg::OnPreciseToggled(GtkCheckMenuItem* item)
{
    if (m_bSyncingMenus) {
        return;
    }
    const bool precise = gtk_check_menu_item_get_active(item) != FALSE;
    if (precise != m_bPrecise && !SwitchTuner(precise)) {
        // The module cannot be used: back to the one that was running.
        SwitchTuner(!precise);
    }
    ShowAnalysisInMenus();
}

// Exchanges the plug-in for the other tuner of the program's directory. The
// device goes on recording into the new one: the capture is stopped only for
// the exchange (the plug-in must not be processing while it goes) and started
// again on the same device.
bool CTunerHostDlg::SwitchTuner(bool precise)
{
    const bool recording = m_capture.HasThread() && m_bCapturing.load(std::memory_order_relaxed);
    const audio::CaptureDevice device = m_captureDevice;
    if (m_capture.HasThread()) {
        StopCapture();
    }
    m_pluginWnd.UnloadPlugin();
    m_bPrecise = precise;

    const std::string pluginPath =
        CTunerHostApp::GetAppDirectory() + (precise ? kPrecisePluginFileName : kPluginFileName);
    bool usable = m_pluginWnd.LoadPlugin(pluginPath.c_str());
    if (!usable) {
        ShowError("Could not load tuner module");
    } else if (!m_pluginWnd.OpenEditor(*this, m_nEditorX, m_nEditorY)) {
        ShowError("Unable to display tuner module");
        m_pluginWnd.UnloadPlugin();
        usable = false;
    }
    if (usable && precise) {
        ApplyReferencePitch();
    }
    if (usable && recording) {
        StartCapture(device);
    }
    return usable;
}

void CTunerHostDlg::ApplyReferencePitch()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(m_referenceHz));
    m_pluginWnd.SetParameterText(kReferenceParameter, text);
}

void CTunerHostDlg::ShowAnalysisInMenus()
{
    m_bSyncingMenus = true;
    for (GtkWidget* item : m_preciseItems) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), m_bPrecise ? TRUE : FALSE);
    }
    for (GtkWidget* item : m_referenceItems) {
        gtk_widget_set_sensitive(item, m_bPrecise ? TRUE : FALSE);
    }
    m_bSyncingMenus = false;
}

void CTunerHostDlg::OnReferencePitch()
{
    CReferencePitchDlg dialog(m_referenceHz);
    if (dialog.DoModal(GTK_WINDOW(m_pWindow))) {
        m_referenceHz = dialog.GetReferenceHz();
        ApplyReferencePitch();
    }
}

void CTunerHostDlg::OnAbout()
{
    CAboutDlg about;
    about.DoModal(GTK_WINDOW(m_pWindow), m_hIcon);
}

void CTunerHostDlg::EndDialog()
{
    m_bEnded = true;
    if (g_main_loop_is_running(m_pLoop)) {
        g_main_loop_quit(m_pLoop);
    }
}

void CTunerHostDlg::OnDestroy()
{
    if (m_nTimer != 0) {
        g_source_remove(m_nTimer);
        m_nTimer = 0;
    }
    if (m_capture.HasThread()) {
        StopCapture();
    }
    DisposeFailureNotice();
    // The editor closes before its parent window goes.
    m_pluginWnd.UnloadPlugin();
    if (m_pWindow != nullptr) {
        gtk_widget_destroy(m_pContextMenu);
        gtk_widget_destroy(m_pWindow);
        m_pContextMenu = nullptr;
        m_pWindow = nullptr;
    }
}

void CTunerHostDlg::ShowError(const std::string& text)
{
    ShowErrorBox(GTK_WINDOW(m_pWindow), text);
}

std::unique_ptr<EditorWindow> CTunerHostDlg::CreateEditorWindow(int x, int y, int widthPx,
                                                                int heightPx)
{
    return EditorWindowGtk::Create(GTK_FIXED(m_pClient), x, y, widthPx, heightPx);
}

void CTunerHostDlg::DeviceSelectedThunk(GtkComboBox*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnDeviceSelected();
}

void CTunerHostDlg::PopupShownThunk(GObject*, GParamSpec*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnPopupShown();
}

void CTunerHostDlg::PopupRowActivatedThunk(GtkMenuItem*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnPopupRowActivated();
}

gboolean CTunerHostDlg::TickThunk(gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnTick();
    return G_SOURCE_CONTINUE;
}

gboolean CTunerHostDlg::CaptureFailureThunk(gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnCaptureFailure();
    return G_SOURCE_REMOVE;
}

gboolean CTunerHostDlg::DeleteThunk(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->EndDialog();
    return TRUE;  // the window goes in the ordered shutdown, not here
}

gboolean CTunerHostDlg::KeyPressThunk(GtkWidget*, GdkEventKey* event, gpointer self)
{
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Escape:
        static_cast<CTunerHostDlg*>(self)->EndDialog();
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean CTunerHostDlg::ButtonPressThunk(GtkWidget*, GdkEventButton* event, gpointer self)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) {
        return FALSE;
    }
    auto* dialog = static_cast<CTunerHostDlg*>(self);
    gtk_menu_popup_at_pointer(GTK_MENU(dialog->m_pContextMenu), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

void CTunerHostDlg::PreciseToggledThunk(GtkCheckMenuItem* item, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnPreciseToggled(item);
}

void CTunerHostDlg::ReferencePitchThunk(GtkMenuItem*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnReferencePitch();
}

void CTunerHostDlg::AboutThunk(GtkMenuItem*, gpointer self)
{
    static_cast<CTunerHostDlg*>(self)->OnAbout();
}

}  // namespace host
