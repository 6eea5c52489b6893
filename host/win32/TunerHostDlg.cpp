/*
 * Runs the main dialog: it loads the plug-in, opens its editor inside the dialog, lists the
 * recording devices and feeds captured blocks to the plug-in. DialogProc finds the object
 * belonging to the window and passes messages to OnMessage, which calls the handlers. The atomic
 * m_bCapturing is the gate for audio: StartCapture opens it before recording starts,
 * OnCaptureBlock checks it for each block, and StopCapture shuts it before recording stops. A
 * timer meanwhile retries the plug-in's resume and gives its editor idle time.
 */
#include "host/win32/TunerHostDlg.hpp"

#include <cstdlib>

#include "host/DeviceMenu.hpp"
#include "host/DialogLayout.hpp"
#include "host/win32/AboutDlg.hpp"
#include "host/win32/EditWnd.hpp"
#include "host/win32/ResourceIds.hpp"
#include "host/win32/TunerHostApp.hpp"

namespace host {
namespace {

constexpr char kPluginFileName[] = "tuner.dll";
constexpr UINT_PTR kTickTimerId = 1;
constexpr UINT kTickMs = 100;
constexpr float kCaptureSampleRateHz = static_cast<float>(audio::kSampleRateHz);
constexpr WPARAM kSystemCommandMask = 0xFFF0;  // the system's own bits of a command number

// There is no default label, so a compiler can point out a result that has no text. Started is no
// failure and gives an empty string.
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

// m_hWnd stays null until DialogProc sees WM_INITDIALOG. An icon from LoadIconW is shared and
// needs no destroying.
CTunerHostDlg::CTunerHostDlg(HINSTANCE instance)
    : m_hInstance(instance),
      m_hWnd(nullptr),
      m_hIcon(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_capture(static_cast<audio::CaptureSink&>(*this)),
      m_bCapturing(false),
      m_nTimer(0)
{}

CTunerHostDlg::~CTunerHostDlg() = default;

void CTunerHostDlg::DoModal()
{
    // The call returns only when the dialog has ended, so this object outlives the window that
    // holds its address.
    DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(IDD_TUNERHOST_DIALOG), nullptr,
                    &CTunerHostDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTunerHostDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both are set before OnMessage is called, since OnInitDialog already works with m_hWnd.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<CTunerHostDlg*>(lParam)->m_hWnd = window;
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find a null pointer here and get
    // default processing.
    auto* dialog = reinterpret_cast<CTunerHostDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog != nullptr ? dialog->OnMessage(message, wParam, lParam) : FALSE;
}

// TRUE ends the handling of a message and FALSE leaves it to the dialog manager; the bool results
// of OnSysCommand and OnPaint convert to the same meaning.
INT_PTR CTunerHostDlg::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_AUDIO_DEVICE && HIWORD(wParam) == CBN_SELCHANGE) {
            OnDeviceSelected();
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog();  // Enter, Escape, the close box, the system menu's Close
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return FALSE;  // on to default processing
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        // A dialog procedure returns the answer to this message directly, not through
        // DWLP_MSGRESULT.
        return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

// The order matters: the editor's size comes from the loaded plug-in, its position from the
// layout, and recording can start only in FillDeviceBox, once the editor is open. A failure shows
// its message and ends the dialog before it appears. EndDialog does not leave this function, so
// each failing path must return by itself.
BOOL CTunerHostDlg::OnInitDialog()
{
    AddAboutEntry();
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_nTimer = SetTimer(m_hWnd, kTickTimerId, kTickMs, nullptr);

    const std::string pluginPath = CTunerHostApp::GetAppDirectory() + kPluginFileName;
    if (!m_pluginWnd.LoadPlugin(pluginPath.c_str())) {
        ShowError("Could not load tuner module");
        EndDialog();
        return TRUE;
    }
    int editorX = 0;
    int editorY = 0;
    LayOutAroundEditor(m_pluginWnd.GetEditorSize(), editorX, editorY);
    if (!m_pluginWnd.OpenEditor(*this, editorX, editorY)) {
        ShowError("Unable to display tuner module");
        // OnDestroy unloads again when the window goes, so UnloadPlugin has to bear a second call.
        m_pluginWnd.UnloadPlugin();
        EndDialog();
        return TRUE;
    }
    const audio::CaptureDeviceList devices = audio::ScanCaptureDevices();
    // When devices exist but none is suitable, start-up goes on and the box holds just its select
    // line.
    if (devices.deviceCount == 0) {
        ShowError("No audio input devices available");
        EndDialog();
        return TRUE;
    }
    FillDeviceBox(devices.suitable);
    return TRUE;
}

// A separator and the entry "&About tunerhost..." (string 101) at the end
// of the window's system menu, as command 16.
void CTunerHostDlg::AddAboutEntry()
{
    char text[64] = {};
    // LoadStringA cuts a text that is too long and returns 0 for a missing one, in which case the
    // menu stays as it was.
    if (LoadStringA(m_hInstance, IDS_ABOUTBOX, text, sizeof text) <= 0) {
        return;
    }
    // FALSE asks for this window's own copy of the menu, the one that may be changed.
    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
        // The command's low four bits must be clear, or the masked comparison in OnSysCommand
        // could never match it.
        AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
    }
}

void CTunerHostDlg::LayOutAroundEditor(const EditorSize& editor, int& editorX, int& editorY)
{
    RECT combo{};
    RECT window{};
    RECT client{};
    GetWindowRect(GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE), &combo);
    GetWindowRect(m_hWnd, &window);
    GetClientRect(m_hWnd, &client);
    // The combo box's left edge is measured from the window's outer edge, frame included, while
    // the width and height are those of the client area.
    const DialogGeometry dialog{combo.left - window.left, client.right - client.left,
                                client.bottom - client.top};
    const EditorPlacement placement = PlaceEditor(dialog, editor.widthPx, editor.heightPx);
    // The growth is added to the outer size: a window 300 pixels wide with a growth of 50 becomes
    // 350, its top left corner staying in place.
    MoveWindow(m_hWnd, window.left, window.top,
               window.right - window.left + placement.growthWidthPx,
               window.bottom - window.top + placement.growthHeightPx, TRUE);
    editorX = placement.editorXPx;
    editorY = placement.editorYPx;
}

// The box sorts the names itself (CBS_SORT); each entry keeps its wave-in
// id as item data. One device is selected and recorded from at once, with
// the box disabled; otherwise "-- Audio select --" goes on top, outside
// the sorted order, and is selected.
void CTunerHostDlg::FillDeviceBox(const std::vector<audio::CaptureDevice>& devices)
{
    HWND box = GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE);
    for (const audio::CaptureDevice& device : devices) {
        const LRESULT index = SendMessageA(box, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(device.description.c_str()));
        // The index is where sorting put the name, not the loop's count, so the id is attached to
        // exactly that entry. The id is decimal text: "2" is stored as the number 2.
        if (index != CB_ERR && index != CB_ERRSPACE) {
            SendMessageA(box, CB_SETITEMDATA, WPARAM(index),
                         LPARAM(std::strtoul(device.id.c_str(), nullptr, 10)));
        }
    }
    // Counts the entries the box accepted, which can be fewer than the devices given.
    if (SendMessageA(box, CB_GETCOUNT, 0, 0) == 1) {
        SendMessageA(box, CB_SETCURSEL, 0, 0);
        EnableWindow(box, FALSE);
        // Selecting by message sends no CBN_SELCHANGE, so capture has to be started here.
        StartCapture(UINT(SendMessageA(box, CB_GETITEMDATA, 0, 0)));
        return;
    }
    SendMessageA(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kAudioSelectLine));
    SendMessageA(box, CB_SETCURSEL, 0, 0);
}

void CTunerHostDlg::OnDeviceSelected()
{
    HWND box = GetDlgItem(m_hWnd, IDC_AUDIO_DEVICE);
    const LRESULT index = SendMessageA(box, CB_GETCURSEL, 0, 0);
    // Entry 0 is "-- Audio select --" (or the only device, whose box is
    // disabled): choosing it changes nothing.
    if (index == CB_ERR || index == 0) {
        return;
    }
    StartCapture(UINT(SendMessageA(box, CB_GETITEMDATA, WPARAM(index), 0)));
}

void CTunerHostDlg::StartCapture(UINT deviceId)
{
    // Changing device ends the running capture before the next one starts.
    if (m_capture.HasThread()) {
        StopCapture();
    }
    // Set before Start, because a block arriving before Start returns would otherwise be dropped.
    m_bCapturing.store(true, std::memory_order_release);
    const audio::CaptureStartResult result = m_capture.Start(std::to_string(deviceId));
    if (result != audio::CaptureStartResult::Started) {
        // Shuts the gate again, so that OnTimer does not keep resuming the plug-in with nothing
        // recording.
        m_bCapturing.store(false, std::memory_order_release);
        ShowError(StartFailureText(result));
        return;
    }
    m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz);
}

// The flag falls first, so a block that reaches OnCaptureBlock while Stop is under way is dropped.
void CTunerHostDlg::StopCapture()
{
    m_bCapturing.store(false, std::memory_order_release);
    m_capture.Stop();
}

void CTunerHostDlg::OnCaptureBlock(int frameCount, const int16_t* stereoFrames)
{
    // The acquire pairs with the release stores in StartCapture and StopCapture.
    if (m_bCapturing.load(std::memory_order_acquire)) {
        m_pluginWnd.Process(frameCount, stereoFrames);
    }
}

// Wave-in tells of no failure while it records; nothing reaches here.
void CTunerHostDlg::OnCaptureFailed(int) {}

void CTunerHostDlg::OnTimer(UINT_PTR timerId)
{
    if (timerId != m_nTimer) {
        return;
    }
    // Relaxed order is enough, since the dialog's own thread is also the one that writes the flag.
    if (m_bCapturing.load(std::memory_order_relaxed)) {
        // Does nothing once resumed; retries a resume that failed.
        m_pluginWnd.Resume(audio::kBlockFrames, kCaptureSampleRateHz);
    }
    m_pluginWnd.IdleEditor();
}

// The About entry, whatever the system keeps in the command's low four
// bits; every other command is the system's (move, minimise, close, ...).
bool CTunerHostDlg::OnSysCommand(WPARAM command)
{
    // Command 0x0013 masks to 0x0010 and matches; SC_CLOSE, 0xF060, does not.
    if ((command & kSystemCommandMask) != IDM_ABOUTBOX) {
        return false;
    }
    CAboutDlg about(m_hInstance);
    about.DoModal(m_hWnd);
    return true;
}

// Minimised, the dialog shows its icon centred in its client area.
bool CTunerHostDlg::OnPaint()
{
    if (!IsIconic(m_hWnd)) {
        return false;
    }
    PAINTSTRUCT painting;
    // Needs its EndPaint: until the area is validated, the system keeps sending WM_PAINT.
    HDC context = BeginPaint(m_hWnd, &painting);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The added 1 rounds an odd gap up: a client area 37 wide and an icon 32 wide give (5 + 1) / 2
    // = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(context, x, y, m_hIcon);
    EndPaint(m_hWnd, &painting);
    return true;
}

// Timer, capture, plug-in, in this order: the capture thread has ended
// before the plug-in goes.
void CTunerHostDlg::OnDestroy()
{
    if (m_nTimer != 0) {
        KillTimer(m_hWnd, m_nTimer);
        // KillTimer leaves a WM_TIMER already queued in place; with the id at 0, OnTimer ignores
        // it.
        m_nTimer = 0;
    }
    if (m_capture.HasThread()) {
        StopCapture();
    }
    m_pluginWnd.UnloadPlugin();
}

// Hides the Win32 function of the same name, hence the leading :: in the call. The window goes
// only after the current message has been handled, and DoModal drops the result code.
void CTunerHostDlg::EndDialog()
{
    ::EndDialog(m_hWnd, IDOK);
}

void CTunerHostDlg::ShowError(const char* text)
{
    // Returns once the box is dismissed, so a start-up error is read before the dialog ends.
    MessageBoxA(m_hWnd, text, CTunerHostApp::ProgramName().c_str(), MB_ICONERROR | MB_OK);
}

// Makes the editor's window a child of the dialog. The caller owns the result, or gets null when
// the window cannot be made.
std::unique_ptr<EditorWindow> CTunerHostDlg::CreateEditorWindow(int x, int y, int widthPx,
                                                                int heightPx)
{
    return EditWnd::Create(m_hInstance, m_hWnd, x, y, widthPx, heightPx);
}

}  // namespace host
