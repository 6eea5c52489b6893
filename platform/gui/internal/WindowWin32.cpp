#include "gui/internal/WindowWin32.hpp"

#include <windowsx.h>

#include <new>
#include <utility>

#include "gui/CView.hpp"
#include "gui/ModuleResources.hpp"

namespace gui::internal {
namespace {

constexpr wchar_t kClassName[] = L"TonewiseEditorFrame";

// Windows of the class that exist; the class is registered while there are
// any, so that it never outlives the module's code when a host unloads the
// plug-in. User-interface thread only.
int windowCount = 0;

HINSTANCE moduleInstance()
{
    return static_cast<HINSTANCE>(getModuleInstance());
}

bool registerClass(WNDPROC procedure)
{
    // A count above zero means an earlier window has the class registered. The count is raised by
    // the caller, not here.
    if (windowCount > 0)
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = moduleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    // No background brush: the window paints every pixel itself.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void unregisterClassIfUnused()
{
    if (windowCount == 0)
        UnregisterClassW(kClassName, moduleInstance());
}

// The modifier keys of a mouse message's wParam, as CButtonState bits.
int32_t modifierBits(WPARAM wParam)
{
    return ((wParam & MK_SHIFT) != 0 ? kShift : 0) | ((wParam & MK_CONTROL) != 0 ? kControl : 0) |
           (GetKeyState(VK_MENU) < 0 ? kAlt : 0);
}

// The button a button message is about, 0 for other messages.
int32_t buttonOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return kLButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return kMButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return kRButton;
    default:
        return 0;
    }
}

}  // namespace

std::unique_ptr<SystemWindow> createSystemWindow(void* parentWindow, const CRect& size,
                                                 const CColor& backgroundColor)
{
    return WindowWin32::create(static_cast<HWND>(parentWindow), size, backgroundColor);
}

std::unique_ptr<WindowWin32> WindowWin32::create(HWND parent, const CRect& size,
                                                 const CColor& backgroundColor)
{
    if (parent == nullptr || !IsWindow(parent) || size.width() <= 0 || size.height() <= 0)
        return nullptr;
    if (!registerClass(&WindowWin32::windowProcedure))
        return nullptr;
    // Counted before the object exists, because the destructor takes the count down again on every
    // later failure. Only a failed allocation, which runs no destructor, has to undo it by hand.
    ++windowCount;
    std::unique_ptr<WindowWin32> created(new (std::nothrow) WindowWin32(size, backgroundColor));
    if (created == nullptr) {
        --windowCount;
        unregisterClassIfUnused();
        return nullptr;
    }
    // WM_NCCREATE stores the object with the window and sets its handle.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width(),
                    size.height(), parent, nullptr, moduleInstance(), created.get());
    // The field tells the outcome, so the call's own result is not needed: WM_NCCREATE sets it,
    // and WM_NCDESTROY clears it again if creation fails after that.
    if (created->window == nullptr)
        return nullptr;  // the destructor gives the class up again
    return created;
}

WindowWin32::WindowWin32(const CRect& size, const CColor& backgroundColor)
    : size(size), background(backgroundColor)
{}

WindowWin32::~WindowWin32()
{
    if (window != nullptr) {
        // The link is cut first, so the messages DestroyWindow sends go to DefWindowProcW and no
        // longer reach an object that is being destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        window = nullptr;
    }
    // This follows DestroyWindow because Windows does not unregister a class that still has
    // windows.
    --windowCount;
    unregisterClassIfUnused();
}

void WindowWin32::setBackgroundColor(const CColor& color)
{
    background = color;
}

void WindowWin32::present(const PixelImage& buffer, const CRect& area)
{
    // Only the address is kept, so a later WM_PAINT shows what the buffer holds by then, including
    // changes not yet presented.
    shown = &buffer;
    if (window == nullptr)
        return;
    HDC context = GetDC(window);
    if (context == nullptr)
        return;
    // Only the area changed; the rest of the window shows what it showed.
    IntersectClipRect(context, area.left, area.top, area.right, area.bottom);
    // blit draws the whole buffer; the clip set above limits what reaches the window to the area.
    blit(context, buffer);
    ReleaseDC(window, context);
}

void WindowWin32::paint(HDC context, const RECT& area)
{
    if (shown != nullptr) {
        blit(context, *shown);
        return;
    }
    // Reached only before the first present; from then on the background colour is no longer
    // drawn.
    HBRUSH brush = CreateSolidBrush(RGB(background.red, background.green, background.blue));
    if (brush != nullptr) {
        FillRect(context, &area, brush);
        DeleteObject(brush);
    }
}

WindowEvents WindowWin32::processEvents()
{
    WindowEvents events;
    events.mouse.swap(pendingMouse);
    return events;
}

void WindowWin32::setMouseInput(bool wanted)
{
    mouseInput = wanted;
    if (!wanted)
        pendingMouse.clear();
}

bool WindowWin32::keepMouseEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!mouseInput)
        return false;
    if (pendingMouse.size() >= kMaximumPendingMouseEvents)
        return true;
    MouseEvent event;
    event.buttons = modifierBits(GET_KEYSTATE_WPARAM(wParam));
    if (message == WM_MOUSEWHEEL) {
        // The wheel's position is on the screen; a notch is WHEEL_DELTA.
        POINT onScreen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &onScreen);
        event.kind = MouseEvent::Kind::Wheel;
        event.position = CPoint(onScreen.x, onScreen.y);
        // A fine-grained wheel sends parts of a notch: they add up.
        wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        event.wheelSteps = wheelDelta / WHEEL_DELTA;
        wheelDelta %= WHEEL_DELTA;
        if (event.wheelSteps == 0)
            return true;
    } else {
        const bool pressed =
            message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
        event.kind = pressed ? MouseEvent::Kind::ButtonDown : MouseEvent::Kind::ButtonUp;
        event.position = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        event.buttons |= buttonOf(message);
    }
    try {
        pendingMouse.push_back(event);
    } catch (const std::bad_alloc&) {
        // The click is lost, as one the system dropped.
    }
    return true;
}

// The whole buffer at (0, 0), within the context's clipping.
void WindowWin32::blit(HDC context, const PixelImage& buffer)
{
    // This describes 32-bit words with blue in the lowest byte, the 0xXXRRGGBB layout of the
    // buffer, whose rows need no padding at four bytes a pixel. The negative height puts row 0 at
    // the top; a positive one would show the image upside down.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = buffer.getWidth();
    format.bmiHeader.biHeight = -buffer.getHeight();  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(context, 0, 0, buffer.getWidth(), buffer.getHeight(), 0, 0, buffer.getWidth(),
                  buffer.getHeight(), buffer.getPixels(), &format, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK WindowWin32::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = static_cast<WindowWin32*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<WindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT painting;
        HDC context = BeginPaint(window, &painting);
        if (context != nullptr)
            self->paint(context, painting.rcPaint);
        EndPaint(window, &painting);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
        if (self->keepMouseEvent(message, wParam, lParam))
            return 0;
        break;
    case WM_NCDESTROY:
        // Destroyed with the host's window: the frame stops drawing.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace gui::internal
