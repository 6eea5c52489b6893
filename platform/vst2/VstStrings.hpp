// Bounded copies into the fixed-size string buffers of the VST 2.4
// interface (kVstMaxProgNameLen and friends): the destination always ends up
// zero-terminated, and never more than destinationBytes are written.
#pragma once

#include <cstddef>

namespace vst2 {

// Copies at most destinationBytes - 1 characters of source and a
// terminator. A null source gives an empty string; a null destination or a
// size of 0 writes nothing.
inline void copyString(char* destination, const char* source, std::size_t destinationBytes)
{
    if (destination == nullptr || destinationBytes == 0)
        return;
    std::size_t length = 0;
    if (source != nullptr) {
        while (length + 1 < destinationBytes && source[length] != '\0') {
            destination[length] = source[length];
            ++length;
        }
    }
    destination[length] = '\0';
}

}  // namespace vst2
