// tunerhost's version as the About box and the desktop entry show it; the
// numbers come from the CMake project version.
#pragma once

#include <string>

namespace host {

// "Version " followed by the product version, e.g. "Version 1.1 (4)".
std::string AboutVersionLine();

// File and product version, four parts, e.g. "1.1.4.0".
std::string FileVersion();

}  // namespace host
