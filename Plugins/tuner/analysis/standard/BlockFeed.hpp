// The tuner's audio path for one block, the same for the plug-in's
// processReplacing and for tuner-cli: the block is copied through (when
// there is somewhere to copy it to), its peak is measured, and every sample
// goes to the analyzer. The caller reports the peak to its display's
// PeakHold; the display's idle takes the held level for the readout
// (runPitchReadout), which also collects the analyzer's full block.
#pragma once

#include <cstdint>

#include "tuner/analysis/standard/PitchAnalyzer.hpp"

namespace tuner {

// Audio thread. Hands frames samples of block to the analyzer (as that many
// pushSample calls) and, when passThrough is not null, copies them there;
// passThrough may be block itself. Answers the largest |sample|, 0 for no
// frames (frames <= 0 or a null block, which touch nothing). The compare is
// strict, so a NaN never becomes the peak; it is copied and handed over all
// the same. No allocation, no lock, no system call; constant work per sample.
float feedBlock(PitchAnalyzer& analyzer, const float* block, int32_t frames, float* passThrough);

}  // namespace tuner
