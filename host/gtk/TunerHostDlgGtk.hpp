// tunerhost's main and only window on GTK: the view of CTunerHostDlg
// (host/core/TunerHostDlg.hpp), which decides everything the dialog does. A
// combo box (with an entry) for the devices, the editor below it in the
// client area, and the menu ("Precise analysis", "Reference pitch...",
// "About tunerhost...") twice: behind a button in the header bar (X11 offers
// no system menu to extend) and as the client area's context menu.
//
// Threads: everything here runs on the GTK thread except
// PostCaptureFailureNotice, which the capture thread calls.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/TunerHostDlg.hpp"
#include "host/core/TunerHostView.hpp"

namespace host {

class TunerHostDlgGtk final : private TunerHostView {
public:
    TunerHostDlgGtk();
    ~TunerHostDlgGtk();
    TunerHostDlgGtk(const TunerHostDlgGtk&) = delete;
    TunerHostDlgGtk& operator=(const TunerHostDlgGtk&) = delete;

    // Builds the window, starts up, shows it and runs until the dialog ends
    // (close button, Enter, Escape, or an error at start-up), then shuts down:
    // timer, capture, plug-in, window, in this order.
    void DoModal();

private:
    void BuildWindow();
    GtkWidget* NewAppMenu();
    void DestroyWindow();

    // TunerHostView.
    void ShowErrorBox(const std::string& text) override;
    void FillDeviceBox(const DeviceMenu& menu) override;
    void FocusDeviceBox() override;
    EditorPosition LayOutAroundEditor(const EditorSize& editor) override;
    void StartTickTimer(int intervalMs) override;
    void StopTickTimer() override;
    void ArmCaptureFailureNotice() override;
    void PostCaptureFailureNotice() override;
    void DisarmCaptureFailureNotice() override;
    void ShowAnalysis(bool precise) override;
    bool AskReferencePitch(float& referenceHz) override;
    void EndDialog() override;
    std::unique_ptr<EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                     int heightPx) override;

    // Signal and source handlers, GTK thread. A device is chosen when its row
    // becomes active ("changed") and when the active row is chosen again from
    // the popup, which GTK signals only through the popup's own rows.
    // Widens the box's entry to show the widest row whole, and the client
    // area to hold the box (DialogLayout).
    void FitDeviceBoxTo(const DeviceMenu& menu);
    void OnDeviceSelected();
    void OnPopupShown();
    void OnPopupRowActivated();
    void OnAbout();
    static void PreciseToggledThunk(GtkCheckMenuItem* item, gpointer self);
    static void ReferencePitchThunk(GtkMenuItem*, gpointer self);
    static void DeviceSelectedThunk(GtkComboBox*, gpointer self);
    static void PopupShownThunk(GObject*, GParamSpec*, gpointer self);
    static void PopupRowActivatedThunk(GtkMenuItem*, gpointer self);
    static gboolean TickThunk(gpointer self);
    static gboolean CaptureFailureThunk(gpointer self);
    static gboolean DeleteThunk(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean KeyPressThunk(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean ButtonPressThunk(GtkWidget*, GdkEventButton* event, gpointer self);
    static void AboutThunk(GtkMenuItem*, gpointer self);

    GdkPixbuf* m_hIcon;
    GtkWidget* m_pWindow;
    GtkWidget* m_pClient;  // GtkFixed: the client area
    GtkWidget* m_pCombo;   // GtkComboBoxText with an entry
    GtkWidget* m_pContextMenu;
    GMainLoop* m_pLoop;
    guint m_nTimer;
    bool m_bEnded;
    bool m_bFillingCombo;
    bool m_bSyncingMenus;                      // menu items set by the program, not by the user
    std::vector<GtkWidget*> m_preciseItems;    // in the header bar's menu and the context menu
    std::vector<GtkWidget*> m_referenceItems;  // likewise
    int m_nPopupRow;  // the active row when the popup last opened, until a row is chosen
    // Made on the GTK thread when armed; the capture thread attaches it to
    // the main context when the device fails; disposed when disarmed.
    GSource* m_pFailureNotice;
    CTunerHostDlg m_dialog;  // declared last: it shuts down before the widgets go
};

}  // namespace host
