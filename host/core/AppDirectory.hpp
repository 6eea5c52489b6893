// Where the running program lives: the plug-in is loaded from there, never
// from the current directory or a library search path.
#pragma once

#include <string>

namespace host {

// The directory part of an absolute path, trailing '/' included:
// "/opt/tonewise/tunerhost" gives "/opt/tonewise/", "/tunerhost" gives "/".
// A path without '/' is returned whole. On Windows the separator is the
// last backslash from the second character on: "C:\Tools\tunerhost.exe"
// gives "C:\Tools\", "C:\tunerhost.exe" gives "C:\".
std::string DirectoryOfPath(const std::string& path);

// The file name part: "/opt/tonewise/tunerhost" gives "tunerhost",
// "C:\Tools\tunerhost.exe" gives "tunerhost.exe".
std::string FileNameOfPath(const std::string& path);

// The full path of the running executable (Linux: /proc/self/exe, symbolic
// links resolved; Windows: GetModuleFileNameA into a buffer of 260
// characters); empty when it cannot be read.
std::string ExecutablePath();

}  // namespace host
