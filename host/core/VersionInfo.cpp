/*
 * Puts the product and file version texts into strings for display.
 */
#include "host/core/VersionInfo.hpp"

#include "host/Version.hpp"

namespace host {

std::string AboutVersionLine()
{
    return std::string("Version ") + kProductVersionText;
}

std::string FileVersion()
{
    return kFileVersionText;
}

}  // namespace host
