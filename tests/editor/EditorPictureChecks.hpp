// What a host's window shows of the tuner's editor, checked the same way on
// every platform: one table of pixel expectations for the X11 window on
// Linux (EditorWindowTest.cpp) and the Win32 window under Wine
// (EditorWindowWin32Test.cpp). A picture holds the host's parent window,
// filled with its own colour, with the editor at (0, 0) at display scale
// k: frame pixel (x, y) is the device pixel (k x, k y).
#pragma once

#include <vector>

#include "Screenshot.hpp"
#include "gui/CColor.hpp"

namespace editortest {

// The parent window's colour where the editor does not cover it.
inline constexpr gui::CColor kHostColour{40, 60, 90, 255};

// The device pixel at the top-left of frame pixel (x, y).
gui::CColor atFramePixel(const guitest::Screenshot& shot, int scale, int x, int y);

// The device columns of frame row y, between frame columns 100 and 140,
// that show the needle green.
std::vector<int> greenColumns(const guitest::Screenshot& shot, int scale, int y);

// A needle 3 frame pixels wide within a frame pixel of the centre, x = 120.
void expectNeedleNearCentre(const guitest::Screenshot& shot, int scale);

// A text box from frame column left to right: blue frame, black inside,
// some white text.
void expectWhiteTextOnBlack(const guitest::Screenshot& shot, int scale, int left, int right);

// The editor after half a second of a 440 Hz tone at half of full scale:
// the grey background and the host's window beyond it, the scale in its
// frame, the green needle at the centre, the level meter lit up to its
// yellow LEDs (-6 dB), and white text on black in both lines.
void expectShowsA440HzTone(const guitest::Screenshot& shot, int scale);

// The editor after the tone went silent: no needle, the scale and its
// centre line where it stood.
void expectShowsNoNeedle(const guitest::Screenshot& shot, int scale);

}  // namespace editortest
