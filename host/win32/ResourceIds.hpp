// The numbers of tunerhost's Windows resources (tunerhost.rc.in) and of
// the controls in its dialog templates.
#pragma once

#define IDD_ABOUTBOX 100          // the About box
#define IDS_ABOUTBOX 101          // "&About tunerhost...", the system-menu entry
#define IDD_TUNERHOST_DIALOG 102  // the main dialog
#define IDS_PRECISE_ANALYSIS 103  // "&Precise analysis", the system menu's check entry
#define IDS_REFERENCE_PITCH 104   // "&Reference pitch...", the system-menu entry
#define IDD_REFERENCE_PITCH 105   // the "Reference pitch" dialog
#define IDR_MAINFRAME 128         // the application icon, 32 x 32, 256 colours
#define IDC_AUDIO_DEVICE 1000     // the main dialog's combo box of wave-in devices
#define IDC_VERSION_LINE 1008     // the About box's version line
#define IDC_REFERENCE_PITCH 1009  // the "Reference pitch" dialog's field, in Hz
#define IDC_REFERENCE_SPIN 1010   // its arrows
// The system menu's commands of tunerhost's own (the low four bits are the
// system's).
#define IDM_ABOUTBOX 0x0010
#define IDM_PRECISE_ANALYSIS 0x0100
#define IDM_REFERENCE_PITCH 0x0110
