// The integer factor by which a window of the kit is drawn larger on a
// high-resolution screen: 1, 2 or 3 device pixels per frame pixel.
//
// On X11 the desktop's choice is read the way GTK programs beside the
// plug-in read it: GDK_SCALE when it is set, else the X server's Xft.dpi
// resource in multiples of 96 dpi, rounded to the nearest one (120 dpi
// gives 1, 144 gives 2). No setting, or no display, gives 1. On Windows it
// is the resolution the system gives the host's window (or, before there
// is one, the screen's as the process sees it), by the same rounding.
#pragma once

#include <cstdint>

namespace gui {

constexpr int32_t kMaximumDisplayScale = 3;

// GDK_SCALE's value as GTK reads it (a leading whole number, 0 taken as 1),
// limited to 1 .. kMaximumDisplayScale. 0 when value is null or empty, that
// is when the variable does not decide.
int32_t displayScaleFromGdkScale(const char* value);

// The scale for a screen of dotsPerInch, rounded to the nearest multiple of
// 96 and limited to 1 .. kMaximumDisplayScale; 1 for no usable value.
int32_t displayScaleFromDpi(double dotsPerInch);

#if !defined(_WIN32)
// The scale named by the Xft.dpi entry of an X resource database in text
// form (the root window's RESOURCE_MANAGER property); 1 without one.
int32_t displayScaleFromResources(const char* resourceDatabase);
#endif

// The desktop's scale now. X11: GDK_SCALE, else Xft.dpi read through a
// connection to $DISPLAY opened and closed for the purpose. Windows: the
// screen's dots per inch (LOGPIXELSX) in the calling thread's DPI
// awareness. Call on the user-interface thread.
int32_t queryDisplayScale();

// The scale for a window that opens in the host's window parentWindow (an
// HWND, or an X11 Window id as a pointer; null for none). Windows: the
// dots per inch the system gives that window (GetDpiForWindow, where
// user32 has it: Windows 10 from version 1607), which is 96 in a host that
// is not DPI-aware and the window's monitor's in a per-monitor aware one;
// without it, or without a window, queryDisplayScale(). X11: the desktop's,
// queryDisplayScale(), whatever the window. Call on the user-interface
// thread.
int32_t queryDisplayScaleForWindow(void* parentWindow);

}  // namespace gui
