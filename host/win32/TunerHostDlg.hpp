// CTunerHostDlg on Windows: tunerhost's main and only window, built from
// dialog template 102. A combo box (1000) lists the wave-in devices that
// can record 16-bit stereo at 44100 Hz; below it sits the plug-in's editor.
// The dialog loads the plug-in, makes room for its editor, records from the
// chosen device on a capture thread (audio::Capture), hands every block to
// the plug-in and idles the editor every 100 ms. Its system menu holds the
// About entry.
//
// Threads: everything here runs on the dialog's thread except
// OnCaptureBlock, which the capture thread calls.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "audio/Capture.hpp"
#include "host/EditorWindow.hpp"
#include "host/PluginWnd.hpp"

namespace host {

class CTunerHostDlg final : private audio::CaptureSink, private EditorWindowParent {
public:
    explicit CTunerHostDlg(HINSTANCE instance);
    ~CTunerHostDlg();
    CTunerHostDlg(const CTunerHostDlg&) = delete;
    CTunerHostDlg& operator=(const CTunerHostDlg&) = delete;

    // Runs the dialog until it ends; the shutdown (timer, capture, plug-in)
    // happens as its window is destroyed.
    void DoModal();

    // Stops a running capture, then records from the wave-in device id.
    void StartCapture(UINT deviceId);

    // Stops the device and waits until the capture thread has ended.
    void StopCapture();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog();
    void AddAboutEntry();
    void LayOutAroundEditor(const EditorSize& editor, int& editorX, int& editorY);
    void FillDeviceBox(const std::vector<audio::CaptureDevice>& devices);
    void OnDeviceSelected();
    void OnTimer(UINT_PTR timerId);
    bool OnSysCommand(WPARAM command);
    bool OnPaint();
    void OnDestroy();
    void EndDialog();
    void ShowError(const char* text);

    // CaptureSink, capture thread.
    void OnCaptureBlock(int frameCount, const int16_t* stereoFrames) override;
    void OnCaptureFailed(int error) override;

    // EditorWindowParent: the editor goes into the client area.
    std::unique_ptr<EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                     int heightPx) override;

    HINSTANCE m_hInstance;
    HWND m_hWnd;
    HICON m_hIcon;
    CPluginWnd m_pluginWnd;
    audio::Capture m_capture;  // declared after m_pluginWnd: it stops before the plug-in goes
    // Set before a capture starts, cleared first thing when it stops: blocks
    // that arrive while it is clear are not processed.
    std::atomic<bool> m_bCapturing;
    UINT_PTR m_nTimer;
};

}  // namespace host
