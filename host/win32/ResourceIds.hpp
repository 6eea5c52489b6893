// The numbers of tunerhost's Windows resources (tunerhost.rc.in) and of
// the controls in its dialog templates.
#pragma once

#define IDD_ABOUTBOX 100          // the About box
#define IDS_ABOUTBOX 101          // "&About tunerhost...", the system-menu entry
#define IDD_TUNERHOST_DIALOG 102  // the main dialog
#define IDR_MAINFRAME 128         // the application icon, 32 x 32, 256 colours
#define IDC_AUDIO_DEVICE 1000     // the main dialog's combo box of wave-in devices
#define IDC_VERSION_LINE 1008     // the About box's version line
#define IDM_ABOUTBOX 0x0010       // the About entry's command in the system menu
