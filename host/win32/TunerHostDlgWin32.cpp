#include "host/win32/TunerHostDlgWin32.hpp"

#include <algorithm>

#include "host/core/DialogLayout.hpp"
#include "host/win32/AboutDlgWin32.hpp"
#include "host/win32/EditWndWin32.hpp"
#include "host/win32/ReferencePitchDlgWin32.hpp"
#include "host/win32/ResourceIds.hpp"
#include "host/win32/TunerHostAppWin32.hpp"

namespace host {
namespace {

constexpr UINT_PTR kTickTimerId = 1;
constexpr WPARAM kSystemCommandMask = 0xFFF0;  // the system's own bits of a command number
// Posted by the capture thread when the device failed.
constexpr UINT kCaptureFailedMessage = WM_APP + 1;
// The most average characters the device box widens to for its widest row.
constexpr int kComboMostChars = 60;

// The two tuners from the program's own directory.
TunerModules ModulesBesideTheProgram()
{
    const std::string directory = CTunerHostApp::GetAppDirectory();
    return TunerModules{directory + "tuner.dll", directory + "tuner-precise.dll"};
}

}  // namespace

TunerHostDlgWin32::TunerHostDlgWin32(HINSTANCE instance)
    : m_hInstance(instance),
      m_hWnd(nullptr),
      m_hIcon(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_nTimer(0),
      m_dialog(*this, ModulesBesideTheProgram(), CTunerHostApp::ProgramName())
{}

TunerHostDlgWin32::~TunerHostDlgWin32() = default;

void TunerHostDlgWin32::DoModal()
{
    DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(IDD_TUNERHOST_DIALOG), nullptr,
                    &TunerHostDlgWin32::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TunerHostDlgWin32::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<TunerHostDlgWin32*>(lParam)->m_hWnd = window;
    }
    auto* dialog = reinterpret_cast<TunerHostDlgWin32*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog != nullptr ? dialog->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TunerHostDlgWin32::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_AUDIO_DEVICE && HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageA(m_hWnd, IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0);
            m_dialog.OnDeviceChosen(row == CB_ERR ? -1 : int(row));
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog();  // Enter, Escape, the close box, the system menu's Close
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
        if (wParam == m_nTimer) {
            m_dialog.OnTick();
        }
        return FALSE;  // on to default processing
    case kCaptureFailedMessage:
        m_dialog.OnCaptureFailureNotice();
        return TRUE;
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DESTROY:
        m_dialog.OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL TunerHostDlgWin32::OnInitDialog()
{
    AddMenuEntries();
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_dialog.OnInitDialog();
    return TRUE;
}

// A separator and the entries "&About tunerhost..." (string 101, command
// 16), "&Precise analysis" (string 103, command 256) and "&Reference
// pitch..." (string 104, command 272, disabled) at the end of the window's
// system menu.
void TunerHostDlgWin32::AddMenuEntries()
{
    HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE);
    if (systemMenu == nullptr) {
        return;
    }
    AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
    const struct {
        UINT textId;
        UINT command;
        UINT flags;
    } entries[] = {{IDS_ABOUTBOX, IDM_ABOUTBOX, MF_STRING},
                   {IDS_PRECISE_ANALYSIS, IDM_PRECISE_ANALYSIS, MF_STRING | MF_UNCHECKED},
                   {IDS_REFERENCE_PITCH, IDM_REFERENCE_PITCH, MF_STRING | MF_GRAYED}};
    for (const auto& entry : entries) {
        char text[64] = {};
        if (LoadStringA(m_hInstance, entry.textId, text, sizeof text) > 0) {
            AppendMenuA(systemMenu, entry.flags, entry.command, text);
        }
    }
}

// The menu's entries, whatever the system keeps in the command's low four
// bits; every other command is the system's (move, minimise, close, ...).
bool TunerHostDlgWin32::OnSysCommand(WPARAM command)
{
    switch (command & kSystemCommandMask) {
    case IDM_ABOUTBOX: {
        CAboutDlg about(m_hInstance);
        about.DoModal(m_hWnd);
        return true;
    }
    case IDM_PRECISE_ANALYSIS:
        m_dialog.OnPreciseChosen(!m_dialog.IsPrecise());
        return true;
    case IDM_REFERENCE_PITCH:
        m_dialog.OnReferencePitchChosen();
        return true;
    default:
        return false;
    }
}

// The one place that sizes the dialog around the editor.
EditorPosition TunerHostDlgWin32::LayOutAroundEditor(const EditorSize& editor)
{
    RECT combo{};
    RECT window{};
    RECT client{};
    GetWindowRect(GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE), &combo);
    GetWindowRect(m_hWnd, &window);
    GetClientRect(m_hWnd, &client);
    const int clientWidthPx = client.right - client.left;
    const int clientHeightPx = client.bottom - client.top;
    // The height the template gave, before any editor: each editor is laid
    // out below it, the other tuner's editor no longer counted.
    if (m_clientHeightWithoutEditorPx < 0) {
        m_clientHeightWithoutEditorPx = clientHeightPx;
    }
    const DialogGeometry dialog{combo.left - window.left, clientWidthPx,
                                m_clientHeightWithoutEditorPx};
    const EditorPlacement placement = PlaceEditor(dialog, editor.widthPx, editor.heightPx);
    MoveWindow(m_hWnd, window.left, window.top,
               window.right - window.left + placement.clientWidthPx - clientWidthPx,
               window.bottom - window.top + placement.clientHeightPx - clientHeightPx, TRUE);
    return EditorPosition{placement.editorXPx, placement.editorYPx};
}

// The rows in the menu's order (CB_INSERTSTRING does not sort, whatever
// CBS_SORT says: the device list is sorted already, the select line on top).
void TunerHostDlgWin32::FillDeviceBox(const DeviceMenu& menu)
{
    HWND box = GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (const DeviceMenuEntry& entry : menu.entries) {
        SendMessageA(box, CB_INSERTSTRING, WPARAM(-1),
                     reinterpret_cast<LPARAM>(entry.text.c_str()));
    }
    SendMessageA(box, CB_SETCURSEL, WPARAM(menu.selectedIndex), 0);
    EnableWindow(box, menu.enabled ? TRUE : FALSE);
    FitDeviceBoxTo(menu);
}

void TunerHostDlgWin32::FitDeviceBoxTo(const DeviceMenu& menu)
{
    HWND box = GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(box, &info)) {
        return;
    }
    // The widest row in the box's own font, and the most it may take.
    HDC dc = GetDC(box);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    int widestPx = 0;
    for (const DeviceMenuEntry& entry : menu.entries) {
        SIZE extent{};
        if (GetTextExtentPoint32A(dc, entry.text.c_str(), static_cast<int>(entry.text.size()),
                                  &extent)) {
            widestPx = std::max(widestPx, static_cast<int>(extent.cx));
        }
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(box, dc);
    widestPx = std::min(widestPx, kComboMostChars * static_cast<int>(metrics.tmAveCharWidth));

    // The edit field's margins, the button and the frame stay as they are.
    RECT combo{};
    GetWindowRect(box, &combo);
    const int comboWidthPx = combo.right - combo.left;
    const int textWidthPx = info.rcItem.right - info.rcItem.left;
    // Room for the caret after the last character.
    const int neededPx = comboWidthPx - textWidthPx + widestPx + metrics.tmAveCharWidth;
    if (neededPx <= comboWidthPx) {
        return;
    }
    SetWindowPos(box, nullptr, 0, 0, neededPx, combo.bottom - combo.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT comboLeft{combo.left, combo.top};
    ScreenToClient(m_hWnd, &comboLeft);
    RECT client{};
    RECT window{};
    GetClientRect(m_hWnd, &client);
    GetWindowRect(m_hWnd, &window);
    const int clientWidthPx = client.right - client.left;
    const int widerPx =
        ClientWidthForDeviceBox(clientWidthPx, comboLeft.x, neededPx) - clientWidthPx;
    if (widerPx > 0) {
        MoveWindow(m_hWnd, window.left, window.top, window.right - window.left + widerPx,
                   window.bottom - window.top, TRUE);
    }
}

void TunerHostDlgWin32::FocusDeviceBox()
{
    SendMessageW(m_hWnd, WM_NEXTDLGCTL,
                 reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE)), TRUE);
}

void TunerHostDlgWin32::StartTickTimer(int intervalMs)
{
    m_nTimer = SetTimer(m_hWnd, kTickTimerId, UINT(intervalMs), nullptr);
}

void TunerHostDlgWin32::StopTickTimer()
{
    if (m_nTimer != 0) {
        KillTimer(m_hWnd, m_nTimer);
        m_nTimer = 0;
    }
}

void TunerHostDlgWin32::PostCaptureFailureNotice()
{
    PostMessageW(m_hWnd, kCaptureFailedMessage, 0, 0);
}

void TunerHostDlgWin32::ShowAnalysis(bool precise)
{
    HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE);
    CheckMenuItem(systemMenu, IDM_PRECISE_ANALYSIS,
                  MF_BYCOMMAND | (precise ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(systemMenu, IDM_REFERENCE_PITCH,
                   MF_BYCOMMAND | (precise ? MF_ENABLED : MF_GRAYED));
}

bool TunerHostDlgWin32::AskReferencePitch(float& referenceHz)
{
    CReferencePitchDlg dialog(m_hInstance, referenceHz);
    if (!dialog.DoModal(m_hWnd)) {
        return false;
    }
    referenceHz = dialog.GetReferenceHz();
    return true;
}

void TunerHostDlgWin32::ShowErrorBox(const std::string& text)
{
    MessageBoxA(m_hWnd, text.c_str(), CTunerHostApp::ProgramName().c_str(), MB_ICONERROR | MB_OK);
}

void TunerHostDlgWin32::EndDialog()
{
    ::EndDialog(m_hWnd, IDOK);
}

std::unique_ptr<EditorWindow> TunerHostDlgWin32::CreateEditorWindow(int x, int y, int widthPx,
                                                                    int heightPx)
{
    return EditWnd::Create(m_hInstance, m_hWnd, x, y, widthPx, heightPx);
}

// Minimised, the dialog shows its icon centred in its client area.
bool TunerHostDlgWin32::OnPaint()
{
    if (!IsIconic(m_hWnd)) {
        return false;
    }
    PAINTSTRUCT painting;
    HDC context = BeginPaint(m_hWnd, &painting);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(context, x, y, m_hIcon);
    EndPaint(m_hWnd, &painting);
    return true;
}

}  // namespace host
