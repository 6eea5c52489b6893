// CTunerHostDlg: tunerhost's main and only window. A combo box lists the
// capture devices that can record 16-bit stereo at 44100 Hz; below it sits the
// plug-in's editor. The dialog loads the plug-in, makes room for its editor,
// records from the chosen device on a capture thread, hands every block to
// the plug-in and idles the editor every 100 ms.
//
// It starts with the standard tuner (tuner.so). Its menu switches to the
// precise tuner (tuner-precise.so) and back, and sets the precise tuner's
// reference pitch; nothing of this is kept from one run to the next.
//
// Threads: everything here runs on the GTK thread except OnCaptureBlock and
// OnCaptureFailed, which the capture thread calls.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "audio/Capture.hpp"
#include "host/DeviceMenu.hpp"
#include "host/EditorWindow.hpp"
#include "host/PluginWnd.hpp"

namespace host {

class CTunerHostDlg final : private audio::CaptureSink, private EditorWindowParent {
public:
    CTunerHostDlg();
    ~CTunerHostDlg();
    CTunerHostDlg(const CTunerHostDlg&) = delete;
    CTunerHostDlg& operator=(const CTunerHostDlg&) = delete;

    // Builds the window, starts up, shows it and runs until the dialog ends
    // (close button, Enter, Escape, or an error at start-up), then shuts down:
    // timer, capture, plug-in, window, in this order.
    void DoModal();

    // Stops a running capture, then records from the device.
    void StartCapture(const audio::CaptureDevice& device);

    // Stops the capture and waits until the capture thread has ended.
    void StopCapture();

private:
    void BuildWindow();
    GtkWidget* NewAppMenu();  // "_Precise analysis", "_Reference pitch...", "_About tunerhost..."
    void OnInitDialog();
    void LayOutAroundEditor(const EditorSize& editor, int& editorX, int& editorY);
    void FillDeviceBox(const DeviceMenu& menu);
    void EndDialog();
    void OnDestroy();
    void OfferDevicesAgain();  // after a capture failed
    void ReportOverruns();     // on stderr, when a capture ends
    void ShowError(const std::string& text);
    void DisposeFailureNotice();

    // Signal and source handlers, GTK thread. A device is chosen when its row
    // becomes active ("changed") and when the active row is chosen again from
    // the popup, which GTK signals only through the popup's own rows.
    void OnDeviceSelected();
    void OnPopupShown();
    void OnPopupRowActivated();
    void OnTick();
    void OnCaptureFailure();
    void OnAbout();
    void OnPreciseToggled(GtkCheckMenuItem* item);
    void OnReferencePitch();
    // Loads and shows the precise or the standard tuner in place of the one
    // running, recording on from the same device. False, with an error box
    // and no plug-in loaded, when the module cannot be loaded or shown.
    bool SwitchTuner(bool precise);
    void ApplyReferencePitch();  // m_referenceHz to the precise tuner's parameter
    void ShowAnalysisInMenus();  // both menus' check item and reference entry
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

    // CaptureSink, capture thread.
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override;
    void OnCaptureFailed(int error) override;

    // EditorWindowParent: the editor goes into the client area.
    std::unique_ptr<EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                     int heightPx) override;

    GdkPixbuf* m_hIcon;
    CPluginWnd m_pluginWnd;
    audio::Capture m_capture;  // declared after m_pluginWnd: it stops before the plug-in goes
    // Set before a capture starts, cleared first thing when it stops: blocks
    // that arrive while it is clear are not processed.
    std::atomic<bool> m_bCapturing;
    guint m_nTimer;
    int m_nEditorX;  // where the editor sits in the client area
    int m_nEditorY;
    bool m_bPrecise;      // the precise tuner is the one loaded
    float m_referenceHz;  // A4 for the precise tuner, as last chosen

    GtkWidget* m_pWindow;
    GtkWidget* m_pClient;  // GtkFixed: the client area
    GtkWidget* m_pCombo;   // GtkComboBoxText with an entry
    GtkWidget* m_pContextMenu;
    GMainLoop* m_pLoop;
    bool m_bEnded;
    bool m_bFillingCombo;
    bool m_bSyncingMenus;                      // menu items set by the program, not by the user
    std::vector<GtkWidget*> m_preciseItems;    // in the header bar's menu and the context menu
    std::vector<GtkWidget*> m_referenceItems;  // likewise
    int m_nPopupRow;  // the active row when the popup last opened, until a row is chosen

    std::vector<audio::CaptureDevice> m_devices;  // the suitable devices, as listed
    audio::CaptureDevice m_captureDevice;  // the device last started, for messages and restarts
    // Made for each capture on the GTK thread; the capture thread attaches it
    // to the main context when the device fails, and StopCapture disposes of it.
    GSource* m_pFailureNotice;
    std::atomic<int> m_nCaptureError;
};

}  // namespace host
