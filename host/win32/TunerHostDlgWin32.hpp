// tunerhost's main and only window on Windows: the view of CTunerHostDlg
// (host/core/TunerHostDlg.hpp), which decides everything the dialog does.
// Built from dialog template 102: a combo box (1000) for the wave-in
// devices, the editor below it. Its system menu holds, below the system's
// own entries, "About tunerhost...", "Precise analysis" (a check entry) and
// "Reference pitch..." (enabled with the precise analysis only).
//
// Threads: everything here runs on the dialog's thread except
// PostCaptureFailureNotice, which the capture thread calls.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/core/TunerHostDlg.hpp"
#include "host/core/TunerHostView.hpp"

namespace host {

class TunerHostDlgWin32 final : private TunerHostView {
public:
    explicit TunerHostDlgWin32(HINSTANCE instance);
    ~TunerHostDlgWin32();
    TunerHostDlgWin32(const TunerHostDlgWin32&) = delete;
    TunerHostDlgWin32& operator=(const TunerHostDlgWin32&) = delete;

    // Runs the dialog until it ends; the shutdown (timer, capture, plug-in)
    // happens as its window is destroyed.
    void DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog();
    void AddMenuEntries();
    bool OnSysCommand(WPARAM command);
    bool OnPaint();

    // TunerHostView. The combo box (1000) and the dialog's own size:
    void FillDeviceBox(const DeviceMenu& menu) override;
    // Widens the box to show its widest row whole (up to kComboMostChars
    // average characters), and the dialog to hold it (DialogLayout).
    void FitDeviceBoxTo(const DeviceMenu& menu);
    void FocusDeviceBox() override;
    EditorPosition LayOutAroundEditor(const EditorSize& editor) override;
    std::unique_ptr<EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                     int heightPx) override;
    // The system menu's entries and the modal boxes over the dialog:
    void ShowAnalysis(bool precise) override;
    bool AskReferencePitch(float& referenceHz) override;
    void ShowErrorBox(const std::string& text) override;
    // The dialog's timer (WM_TIMER) and message queue: a notice is a
    // message posted to the dialog, which needs no arming; one that comes
    // after its capture ended is ignored by CTunerHostDlg.
    void StartTickTimer(int intervalMs) override;
    void StopTickTimer() override;
    void ArmCaptureFailureNotice() override {}
    void PostCaptureFailureNotice() override;
    void DisarmCaptureFailureNotice() override {}
    void EndDialog() override;

    HINSTANCE m_hInstance;
    HWND m_hWnd;
    HICON m_hIcon;
    UINT_PTR m_nTimer;
    int m_clientHeightWithoutEditorPx = -1;  // taken at the first layout
    CTunerHostDlg m_dialog;                  // declared last: it shuts down before the rest goes
};

}  // namespace host
