// The tuner's colours, in one place: the bitmaps are drawn in them
// (generator/TunerBitmapArt.cpp) and the editor paints with them.
#pragma once

#include "gui/CColor.hpp"

namespace tuner::palette {

// The window background (bitmap 17000), also the scale's centre and base
// lines.
inline constexpr gui::CColor kEditorGrey{192, 192, 192, 255};

// The needle scale (bitmap 17002): the field, and the ticks and labels.
inline constexpr gui::CColor kScaleYellow{255, 255, 0, 255};
inline constexpr gui::CColor kScaleInk{0, 0, 0, 255};

// The level meter (bitmaps 17003 and 17004): the lit LEDs from the lowest
// (-60 dB) to the highest, and the black of the strips, which is also the
// colour of an unlit LED.
inline constexpr gui::CColor kLedBlue{80, 191, 247, 255};     // LEDs 1 to 4
inline constexpr gui::CColor kLedGreen{0, 255, 0, 255};       // LEDs 5 to 14
inline constexpr gui::CColor kLedYellow{255, 255, 0, 255};    // LEDs 15 to 18
inline constexpr gui::CColor kLedOrange{255, 204, 102, 255};  // LED 19
inline constexpr gui::CColor kLedRed{255, 51, 0, 255};        // LED 20
inline constexpr gui::CColor kLedStripBlack{0, 0, 0, 255};

// The two text lines.
inline constexpr gui::CColor kTextColor{255, 255, 255, 255};
inline constexpr gui::CColor kTextBackColor{0, 0, 0, 255};
inline constexpr gui::CColor kTextFrameColor{0, 0, 255, 255};
// The current entry of a list the precise editor's settings open, a darker
// blue than the boxes' frames.
inline constexpr gui::CColor kListHighlight{0, 0, 140, 255};

// The needle: within 5 cents of the note, and beyond.
inline constexpr gui::CColor kNeedleInTune{0, 255, 0, 255};
inline constexpr gui::CColor kNeedleOutOfTune{255, 0, 0, 255};
// The needle meter's 3-D frame: the top and left edges, and the bottom and
// right edges (also the fill of a meter without a scale image).
inline constexpr gui::CColor kNeedleMeterFrame{0, 0, 0, 255};
inline constexpr gui::CColor kNeedleMeterBack{127, 127, 127, 255};

}  // namespace tuner::palette
