#include "host/win32/TunerHostAppWin32.hpp"

#include <commctrl.h>

#include "host/core/AppDirectory.hpp"
#include "host/win32/TunerHostDlgWin32.hpp"

namespace host {

int CTunerHostApp::InitInstance()
{
    InitCommonControls();
    // The dialog, and with it the plug-in window and the capture, lives
    // only while it runs.
    {
        TunerHostDlgWin32 dialog(m_hInstance);
        dialog.DoModal();
    }
    return 0;
}

std::string CTunerHostApp::GetAppDirectory()
{
    return DirectoryOfPath(ExecutablePath());
}

const std::string& CTunerHostApp::ProgramName()
{
    static const std::string name = [] {
        std::string fileName = FileNameOfPath(ExecutablePath());
        const std::string::size_type dot = fileName.rfind('.');
        if (dot != std::string::npos && dot > 0) {
            fileName.erase(dot);
        }
        return fileName.empty() ? std::string("tunerhost") : fileName;
    }();
    return name;
}

}  // namespace host
