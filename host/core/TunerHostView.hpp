// What tunerhost's main dialog (CTunerHostDlg) asks of the window system it
// is shown on: the few things a view draws or runs. The GTK view
// (host/gtk/TunerHostDlgGtk) and the Win32 view (host/win32/TunerHostDlgWin32)
// implement it; they decide nothing, they draw and forward the user's
// events to CTunerHostDlg. Tests implement it with a view of their own.
//
// Threads: every call comes on the user-interface thread except
// PostCaptureFailureNotice, which the capture thread makes.
#pragma once

#include <string>

#include "host/core/DeviceMenu.hpp"
#include "host/core/EditorWindow.hpp"
#include "host/core/PluginWnd.hpp"

namespace host {

struct EditorPosition {
    int x;  // where the editor's window goes in the client area, in the view's units
    int y;
};

class TunerHostView : public EditorWindowParent {
public:
    // A modal error box with text and one OK button, titled with the
    // program's name. Returns when the user has closed it; the tick timer
    // and the capture go on meanwhile.
    virtual void ShowErrorBox(const std::string& text) = 0;

    // Replaces the device box's rows by the menu's, selects its
    // selectedIndex and enables or disables the box. Does not report the
    // selection it makes as a choice of the user's.
    virtual void FillDeviceBox(const DeviceMenu& menu) = 0;

    // Gives the device box the keyboard focus.
    virtual void FocusDeviceBox() = 0;

    // Makes room below the device box for an editor of that size (in device
    // pixels) and answers where the editor goes. Called before each tuner's
    // editor opens (the two tuners' editors differ in size): the dialog then
    // is as high as that editor needs, and no narrower than before.
    virtual EditorPosition LayOutAroundEditor(const EditorSize& editor) = 0;

    // Calls CTunerHostDlg::OnTick every intervalMs from the user-interface
    // thread's loop until StopTickTimer.
    virtual void StartTickTimer(int intervalMs) = 0;
    virtual void StopTickTimer() = 0;

    // The capture-failure notice. Armed before each capture starts. Posted
    // by the capture thread when the device failed, once at most per arming,
    // after the capture loop has ended: it must not allocate, and it wakes
    // the user-interface thread, which then calls
    // CTunerHostDlg::OnCaptureFailureNotice. Disarmed after a capture
    // stopped: a notice not yet delivered may then be dropped
    // (CTunerHostDlg ignores one that outlives its capture anyway).
    virtual void ArmCaptureFailureNotice() = 0;
    virtual void PostCaptureFailureNotice() = 0;
    virtual void DisarmCaptureFailureNotice() = 0;

    // The menu's state: the "Precise analysis" check entry checked when
    // precise is, the "Reference pitch..." entry enabled only then.
    virtual void ShowAnalysis(bool precise) = 0;

    // The modal "Reference pitch" dialog, starting at referenceHz. True when
    // the user chose OK; referenceHz then holds the chosen pitch, within
    // kLowestReferenceHz .. kHighestReferenceHz.
    virtual bool AskReferencePitch(float& referenceHz) = 0;

    // Ends the dialog's run (its loop returns); the shutdown follows in
    // CTunerHostDlg::OnDestroy.
    virtual void EndDialog() = 0;

protected:
    ~TunerHostView() = default;
};

}  // namespace host
